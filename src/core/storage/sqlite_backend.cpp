#include "storage/sqlite_backend.hpp"

#include "runtime/blocking.hpp"
#include "storage/sqlite_rows.hpp"

namespace quillmere::storage {

namespace {

StorageError join_error(const runtime::TaskError& error) {
  return StorageError::connection("Task join error: " + error.message);
}

// Runs body(db, statements) on a blocking thread under the connection lock. The task owns
// the holder and the body (with the copies it captured), never the backend.
// (The job is named before the co_await: see runtime/blocking.hpp for the
// g++ 12 faults this avoids.)
template <class T, class Body>
StorageTask<T> run_locked(std::shared_ptr<SqliteConnection> connection, Body body) {
  auto job = [connection = std::move(connection), body = std::move(body)] { return connection->with_statements(body); };
  auto outcome = co_await runtime::run_blocking(std::move(job));
  if (!outcome) co_return fail(join_error(outcome.error()));
  if (!*outcome) co_return fail(join_error(outcome->error()));
  co_return std::move(**outcome);
}

// A row that could not be made fails without touching the database.
StorageTask<std::string> insert_row(std::shared_ptr<SqliteConnection> connection, StorageResult<SnapshotRow> row) {
  if (!row) co_return fail(std::move(row.error()));
  auto insert = [row = std::move(*row)](sqlite3*, StatementCache& statements) { return insert_snapshot(statements, row); };
  auto inserting = run_locked<std::string>(std::move(connection), std::move(insert));
  auto inserted = co_await std::move(inserting);
  co_return std::move(inserted);
}

StorageTask<records::DecisionSnapshot> first_decision(StorageTask<records::Snapshot> load, std::string decision_id) {
  auto snapshot = co_await std::move(load);
  if (!snapshot) co_return fail(std::move(snapshot.error()));
  if (snapshot->decisions.empty()) co_return fail(StorageError::not_found("Decision " + decision_id + " not found"));
  co_return std::move(snapshot->decisions.front());
}

}  // namespace

StorageResult<SqliteBackend> SqliteBackend::open(std::string_view path) {
  auto connection = SqliteConnection::open(path);
  if (!connection) return fail(std::move(connection.error()));
  return SqliteBackend(std::move(*connection));
}

StorageResult<SqliteBackend> SqliteBackend::in_memory() {
  auto connection = SqliteConnection::open_in_memory();
  if (!connection) return fail(std::move(connection.error()));
  return SqliteBackend(std::move(*connection));
}

StorageTask<std::string> SqliteBackend::save(const records::Snapshot& snapshot) const {
  return insert_row(connection_, snapshot_row(snapshot));
}

StorageTask<std::string> SqliteBackend::save_decision(const records::DecisionSnapshot& decision) const {
  return insert_row(connection_, decision_row(decision));
}

StorageTask<records::Snapshot> SqliteBackend::load(std::string snapshot_id) const {
  return run_locked<records::Snapshot>(
      connection_, [id = std::move(snapshot_id)](sqlite3*, StatementCache& statements) { return select_snapshot(statements, id); });
}

StorageTask<records::DecisionSnapshot> SqliteBackend::load_decision(std::string decision_id) const {
  auto load_row = load(decision_id);
  return first_decision(std::move(load_row), std::move(decision_id));
}

StorageTask<std::vector<records::Snapshot>> SqliteBackend::query(records::SnapshotQuery query) const {
  return run_locked<std::vector<records::Snapshot>>(
      connection_, [query = std::move(query)](sqlite3* db, StatementCache&) { return select_snapshots(db, query); });
}

StorageTask<bool> SqliteBackend::delete_(std::string snapshot_id) const {
  return run_locked<bool>(connection_,
                          [id = std::move(snapshot_id)](sqlite3* db, StatementCache& statements) {
                            return delete_snapshot(db, statements, id);
                          });
}

StorageTask<FlushResult> SqliteBackend::flush() const {
  return run_locked<FlushResult>(connection_, [](sqlite3*, StatementCache& statements) { return checkpoint(statements); });
}

StorageTask<bool> SqliteBackend::health_check() const {
  return run_locked<bool>(connection_, [](sqlite3*, StatementCache& statements) { return check_health(statements); });
}

}  // namespace quillmere::storage
