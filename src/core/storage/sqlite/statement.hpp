#pragma once
// A prepared SQLite statement that finalizes itself, with every failure given
// as SQLite's own message for it.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quillmere::storage {

// The text SQLite gives for the connection's last failure, or the
// description of `code` when the connection holds none.
std::string database_error_text(sqlite3* db, int code);

class Statement {
 public:
  static Result<Statement, std::string> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  // Parameters count from 1, as in SQLite. The text is not copied (a row's
  // JSON would be, on every insert): it must stay alive and unchanged until
  // the statement is reset or finalized.
  Result<void, std::string> bind_text(int index, std::string_view text);
  Result<void, std::string> bind_null(int index);

  // true: a row is ready to read; false: the statement has run to its end.
  Result<bool, std::string> step();
  // Steps a statement that must not give rows.
  Result<void, std::string> execute();

  // The column of the current row, which must hold text: SQLite would
  // otherwise convert a number or blob silently.
  Result<std::string_view, std::string> text_column(int index);
  int64_t integer_column(int index);

  // Back to before its first step, with every parameter unbound (NULL), for
  // the next use of a kept statement.
  void reset();

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

}  // namespace quillmere::storage
