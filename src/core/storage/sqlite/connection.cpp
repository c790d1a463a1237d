#include "storage/sqlite/connection.hpp"

#include <sqlite3.h>

#include "storage/sqlite/schema.hpp"
#include "storage/sqlite/statement.hpp"

namespace quillmere::storage {

namespace {

// The connection has no mutex of its own: the holder's lock gives exclusive
// use. SQLite must still be the thread-safe build, since several connections
// (other backends on the same file) run at once.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                           SQLITE_OPEN_EXRESCODE;

// How long a statement retries on a database that another connection has locked.
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

Result<std::shared_ptr<SqliteConnection>, StorageError> SqliteConnection::open(std::string_view path) {
  if (auto nul = path.find('\0'); nul != std::string_view::npos) {
    return fail(StorageError::connection("Failed to open database: path contains a NUL byte at position " +
                                         std::to_string(nul)));
  }
  return open_with(std::string(path), "Failed to open database: ");
}

Result<std::shared_ptr<SqliteConnection>, StorageError> SqliteConnection::open_in_memory() {
  return open_with(":memory:", "Failed to create in-memory database: ");
}

Result<std::shared_ptr<SqliteConnection>, StorageError> SqliteConnection::open_with(const std::string& file_name,
                                                                                    std::string_view open_failure) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_name.c_str(), &db, kOpenFlags, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc != SQLITE_OK) {
    std::string text = database_error_text(db, rc);
    sqlite3_close_v2(db);  // SQLite hands back a handle even when opening fails
    return fail(StorageError::connection(std::string(open_failure) + text));
  }
  std::shared_ptr<SqliteConnection> holder(new SqliteConnection(db));
  {
    std::lock_guard lock(holder->mutex_);
    auto schema = create_schema(holder->db_);
    if (!schema) return fail(std::move(schema.error()));  // dropping the holder closes the connection
  }
  return holder;
}

SqliteConnection::~SqliteConnection() {
  statements_.clear();
  sqlite3_close_v2(db_);  // nothing to be done about a failed close
}

}  // namespace quillmere::storage
