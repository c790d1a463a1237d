#include "storage/sqlite/statement.hpp"

#include <sqlite3.h>

#include <climits>

namespace quillmere::storage {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_NULL: return "NULL";
    default: return "TEXT";
  }
}

}  // namespace

std::string database_error_text(sqlite3* db, int code) {
  if (db != nullptr && sqlite3_extended_errcode(db) != SQLITE_OK) return sqlite3_errmsg(db);
  return sqlite3_errstr(code);
}

Result<Statement, std::string> Statement::prepare(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail(std::string("statement too long"));
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(database_error_text(db, rc));
  }
  if (stmt == nullptr) return fail(std::string("the statement is empty"));
  return Statement(db, stmt);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

Result<void, std::string> Statement::bind_text(int index, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail(std::string(sqlite3_errstr(SQLITE_TOOBIG)));
  const int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) return fail(database_error_text(db_, rc));
  return {};
}

Result<void, std::string> Statement::bind_null(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) return fail(database_error_text(db_, rc));
  return {};
}

Result<bool, std::string> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(database_error_text(db_, rc));
}

Result<void, std::string> Statement::execute() {
  auto row = step();
  if (!row) return fail(std::move(row.error()));
  if (*row) return fail(std::string("the statement returned rows where none were expected"));
  return {};
}

Result<std::string_view, std::string> Statement::text_column(int index) {
  const int type = sqlite3_column_type(stmt_, index);
  if (type != SQLITE_TEXT) {
    const char* name = sqlite3_column_name(stmt_, index);
    return fail("column " + std::to_string(index) + " (" + (name ? name : "?") + ") holds " + type_name(type) +
                ", not TEXT");
  }
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  if (text == nullptr) return fail(database_error_text(db_, SQLITE_NOMEM));
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

int64_t Statement::integer_column(int index) { return sqlite3_column_int64(stmt_, index); }

void Statement::reset() {
  // reset repeats the last step's error, which its caller has already had.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

}  // namespace quillmere::storage
