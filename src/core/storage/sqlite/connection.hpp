#pragma once
// The connection holder of a SQLite backend: one open connection and the lock
// that gives one operation at a time exclusive use of it. Every copy of the
// backend, every handle taken from it (a replay engine's, a buffered
// backend's) and every running blocking task shares one holder; the
// connection closes when the last of them lets go.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/errors.hpp"
#include "storage/error.hpp"
#include "storage/sqlite/statement_cache.hpp"
#include "util/result.hpp"

struct sqlite3;

namespace quillmere::storage {

class SqliteConnection {
 public:
  // Opens (creating it if need be) the database at `path`: a file name, a
  // "file:" URI, or "" for SQLite's private temporary database. The schema
  // is set up on the calling thread before this returns.
  static Result<std::shared_ptr<SqliteConnection>, StorageError> open(std::string_view path);
  // A private in-memory database that only this holder sees.
  static Result<std::shared_ptr<SqliteConnection>, StorageError> open_in_memory();

  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Runs body(db, statements) holding the lock for the whole of it, with the
  // connection's kept statements. A body that ends in an exception may have
  // left the connection midway through a statement sequence, so the holder
  // is then marked failed and every later use is refused.
  template <class Body>
  Result<std::invoke_result_t<Body&, sqlite3*, StatementCache&>, runtime::TaskError> with_statements(Body&& body) {
    std::lock_guard lock(mutex_);
    if (failed_) {
      return fail(runtime::TaskError{"the connection is unusable: an earlier operation ended abnormally while holding it"});
    }
    try {
      return body(db_, statements_);
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  // The same for a body that only needs the connection: body(db).
  template <class Body>
  Result<std::invoke_result_t<Body&, sqlite3*>, runtime::TaskError> with_lock(Body&& body) {
    return with_statements([&body](sqlite3* db, StatementCache&) { return body(db); });
  }

 private:
  explicit SqliteConnection(sqlite3* db) : db_(db), statements_(db) {}
  static Result<std::shared_ptr<SqliteConnection>, StorageError> open_with(const std::string& file_name,
                                                                           std::string_view open_failure);

  std::mutex mutex_;
  sqlite3* db_;
  StatementCache statements_;
  bool failed_ = false;
};

}  // namespace quillmere::storage
