#include "storage/sqlite/schema.hpp"

#include <sqlite3.h>

#include <string>

#include "storage/sqlite/statement.hpp"

namespace quillmere::storage {

namespace {

// A pragma's answer row is of no interest, so it runs as a batch.
Result<void, std::string> run_batch(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return fail(std::move(text));
}

Result<void, std::string> run_statement(sqlite3* db, std::string_view sql) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(std::move(statement.error()));
  return statement->execute();
}

}  // namespace

Result<void, StorageError> create_schema(sqlite3* db) {
  // An in-memory database keeps its own journal mode; the pragma does not
  // fail there.
  if (auto done = run_batch(db, "PRAGMA journal_mode = 'WAL'"); !done) {
    return fail(StorageError::connection("Failed to set WAL mode: " + done.error()));
  }
  if (auto done = run_batch(db, "PRAGMA foreign_keys = 'ON'"); !done) {
    return fail(StorageError::connection("Failed to enable foreign keys: " + done.error()));
  }
  if (auto done = run_statement(db, kCreateSnapshotsTable); !done) {
    return fail(StorageError::connection("Failed to create snapshots table: " + done.error()));
  }
  if (auto done = run_statement(db, kCreateCreatedAtIndex); !done) {
    return fail(StorageError::connection("Failed to create index: " + done.error()));
  }
  return {};
}

}  // namespace quillmere::storage
