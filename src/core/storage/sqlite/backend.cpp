#include "storage/sqlite/backend.hpp"

#include "runtime/blocking.hpp"
#include "runtime/exception_text.hpp"
#include "storage/sqlite/rows.hpp"

namespace quillmere::storage {

namespace {

StorageError join_error(const runtime::TaskError& error) {
  return StorageError::connection("Task join error: " + error.message);
}

// Runs body(db, statements) on the calling thread under the connection lock.
// An exception that escapes the body is reported as the task's would be.
template <class T, class Body>
StorageResult<T> run_here(SqliteConnection& connection, Body& body) {
  try {
    auto outcome = connection.with_statements(body);
    if (!outcome) return fail(join_error(outcome.error()));
    return std::move(*outcome);
  } catch (...) {
    return fail(join_error(runtime::TaskError{runtime::exception_text(std::current_exception())}));
  }
}

// A blocking form of an operation run on a blocking thread. The job owns
// what it captured (a copy of the backend shares its connection).
// (The job is named before the co_await: see runtime/task.hpp for the
// g++ 12 faults this avoids.)
template <class T, class Job>
StorageTask<T> on_blocking_thread(Job job) {
  auto outcome = co_await runtime::run_blocking(std::move(job));
  if (!outcome) co_return fail(join_error(outcome.error()));
  co_return std::move(*outcome);
}

StorageResult<std::string> insert_row(SqliteConnection& connection, const SnapshotRow& row) {
  auto insert = [&row](sqlite3*, StatementCache& statements) { return insert_snapshot(statements, row); };
  return run_here<std::string>(connection, insert);
}

// The row is made when the operation is called, from the record it was
// given; one that could not be made fails without touching the database.
StorageTask<std::string> insert_made_row(std::shared_ptr<SqliteConnection> connection, StorageResult<SnapshotRow> row) {
  if (!row) co_return fail(std::move(row.error()));
  auto job = [connection = std::move(connection), row = std::move(*row)] { return insert_row(*connection, row); };
  auto inserting = on_blocking_thread<std::string>(std::move(job));
  auto inserted = co_await std::move(inserting);
  co_return std::move(inserted);
}

StorageResult<std::string> insert_made_row_here(SqliteConnection& connection, const StorageResult<SnapshotRow>& row) {
  if (!row) return fail(row.error());
  return insert_row(connection, *row);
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
  return insert_made_row(connection_, snapshot_row(snapshot));
}

StorageTask<std::string> SqliteBackend::save_decision(const records::DecisionSnapshot& decision) const {
  return insert_made_row(connection_, decision_row(decision));
}

StorageTask<records::Snapshot> SqliteBackend::load(std::string snapshot_id) const {
  return on_blocking_thread<records::Snapshot>(
      [backend = *this, id = std::move(snapshot_id)] { return backend.load_blocking(id); });
}

StorageTask<records::DecisionSnapshot> SqliteBackend::load_decision(std::string decision_id) const {
  return on_blocking_thread<records::DecisionSnapshot>(
      [backend = *this, id = std::move(decision_id)] { return backend.load_decision_blocking(id); });
}

StorageTask<std::vector<records::Snapshot>> SqliteBackend::query(records::SnapshotQuery query) const {
  return on_blocking_thread<std::vector<records::Snapshot>>(
      [backend = *this, query = std::move(query)] { return backend.query_blocking(query); });
}

StorageTask<bool> SqliteBackend::delete_(std::string snapshot_id) const {
  return on_blocking_thread<bool>([backend = *this, id = std::move(snapshot_id)] { return backend.delete_blocking(id); });
}

StorageTask<FlushResult> SqliteBackend::flush() const {
  return on_blocking_thread<FlushResult>([backend = *this] { return backend.flush_blocking(); });
}

StorageTask<bool> SqliteBackend::health_check() const {
  return on_blocking_thread<bool>([backend = *this] { return backend.health_check_blocking(); });
}

StorageResult<std::string> SqliteBackend::save_blocking(const records::Snapshot& snapshot) const {
  return insert_made_row_here(*connection_, snapshot_row(snapshot));
}

StorageResult<std::string> SqliteBackend::save_decision_blocking(const records::DecisionSnapshot& decision) const {
  return insert_made_row_here(*connection_, decision_row(decision));
}

StorageResult<records::Snapshot> SqliteBackend::load_blocking(const std::string& snapshot_id) const {
  auto body = [&snapshot_id](sqlite3*, StatementCache& statements) { return select_snapshot(statements, snapshot_id); };
  return run_here<records::Snapshot>(*connection_, body);
}

StorageResult<records::DecisionSnapshot> SqliteBackend::load_decision_blocking(const std::string& decision_id) const {
  auto snapshot = load_blocking(decision_id);
  if (!snapshot) return fail(std::move(snapshot.error()));
  if (snapshot->decisions.empty()) return fail(StorageError::not_found("Decision " + decision_id + " not found"));
  return std::move(snapshot->decisions.front());
}

StorageResult<std::vector<records::Snapshot>> SqliteBackend::query_blocking(const records::SnapshotQuery& query) const {
  auto body = [&query](sqlite3* db, StatementCache& statements) { return select_snapshots(db, statements, query); };
  return run_here<std::vector<records::Snapshot>>(*connection_, body);
}

StorageResult<bool> SqliteBackend::delete_blocking(const std::string& snapshot_id) const {
  auto body = [&snapshot_id](sqlite3* db, StatementCache& statements) {
    return delete_snapshot(db, statements, snapshot_id);
  };
  return run_here<bool>(*connection_, body);
}

StorageResult<FlushResult> SqliteBackend::flush_blocking() const {
  auto body = [](sqlite3*, StatementCache& statements) { return checkpoint(statements); };
  return run_here<FlushResult>(*connection_, body);
}

StorageResult<bool> SqliteBackend::health_check_blocking() const {
  auto body = [](sqlite3*, StatementCache& statements) { return check_health(statements); };
  return run_here<bool>(*connection_, body);
}

}  // namespace quillmere::storage
