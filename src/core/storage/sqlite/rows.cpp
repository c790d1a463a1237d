#include "storage/sqlite/rows.hpp"

#include <sqlite3.h>

#include "records/json_form.hpp"
#include "storage/content_filter.hpp"
#include "storage/sqlite/query.hpp"
#include "storage/sqlite/schema.hpp"
#include "storage/sqlite/statement.hpp"
#include "util/time.hpp"

namespace quillmere::storage {

namespace {

StorageError connection_error(std::string_view context, const std::string& text) {
  return StorageError::connection(std::string(context) + text);
}

Result<void, std::string> bind_optional(Statement& statement, int index, const std::optional<std::string>& text) {
  return text ? statement.bind_text(index, *text) : statement.bind_null(index);
}

// Binds the row's six values in the column order of the insert.
Result<void, std::string> bind_row(Statement& statement, const SnapshotRow& row) {
  if (statement.parameter_count() != 6) {
    return fail("the statement has " + std::to_string(statement.parameter_count()) + " parameters, not 6");
  }
  Result<void, std::string> bound = statement.bind_text(1, row.id);
  if (bound) bound = statement.bind_text(2, row.snapshot_type);
  if (bound) bound = statement.bind_text(3, row.data_json);
  if (bound) bound = statement.bind_text(4, row.created_at);
  if (bound) bound = bind_optional(statement, 5, row.created_by);
  if (bound) bound = bind_optional(statement, 6, row.checksum);
  return bound;
}

SnapshotRow row_of(const records::SnapshotMetadata& meta, records::SnapshotType type, std::string data_json) {
  return SnapshotRow{meta.snapshot_id.to_string(), records::name(type), std::move(data_json),
                     format_millis(meta.timestamp), meta.created_by, meta.checksum};
}

StorageResult<records::Snapshot> parse_row(std::string_view data_json) {
  auto snapshot = records::snapshot_from_json(data_json);
  if (!snapshot) return fail(StorageError::serialization(snapshot.error().display()));
  return std::move(*snapshot);
}

}  // namespace

StorageResult<SnapshotRow> snapshot_row(const records::Snapshot& snapshot) {
  auto data_json = records::snapshot_to_json(snapshot);
  if (!data_json) return fail(StorageError::serialization(std::move(data_json.error())));
  return row_of(snapshot.metadata, snapshot.snapshot_type, std::move(*data_json));
}

StorageResult<SnapshotRow> decision_row(const records::DecisionSnapshot& decision) {
  auto data_json = records::readable_json(records::to_json_as_snapshot(decision));
  if (!data_json) return fail(StorageError::serialization(std::move(data_json.error())));
  return row_of(decision.metadata, records::SnapshotType::Decision, std::move(*data_json));
}

StorageResult<std::string> insert_snapshot(StatementCache& statements, const SnapshotRow& row) {
  constexpr std::string_view kContext = "Failed to insert snapshot: ";
  auto lease = statements.take(FixedStatement::Insert);
  if (!lease) return fail(connection_error(kContext, lease.error()));
  Statement& statement = lease->statement();
  auto done = bind_row(statement, row);
  if (done) done = statement.execute();
  if (!done) return fail(connection_error(kContext, done.error()));
  return row.id;
}

StorageResult<records::Snapshot> select_snapshot(StatementCache& statements, const std::string& snapshot_id) {
  constexpr std::string_view kContext = "Failed to query snapshot: ";
  statements.widen_page_cache_once();
  auto lease = statements.take(FixedStatement::SelectById);
  if (!lease) return fail(connection_error(kContext, lease.error()));
  Statement& statement = lease->statement();
  if (auto bound = statement.bind_text(1, snapshot_id); !bound) return fail(connection_error(kContext, bound.error()));
  auto row = statement.step();
  if (!row) return fail(connection_error(kContext, row.error()));
  if (!*row) return fail(StorageError::not_found("Snapshot " + snapshot_id + " not found"));
  auto data_json = statement.text_column(0);
  if (!data_json) return fail(connection_error(kContext, data_json.error()));
  return parse_row(*data_json);
}

StorageResult<std::vector<records::Snapshot>> select_snapshots(sqlite3* db, StatementCache& statements,
                                                              const records::SnapshotQuery& query) {
  statements.widen_page_cache_once();
  const QuerySql sql = build_query_sql(query);
  auto statement = Statement::prepare(db, sql.sql);
  // The payload repeats the kind's own words in front of SQLite's text, so the
  // display reads "Invalid query: Invalid query: ..."; callers match on that.
  if (!statement) return fail(StorageError::invalid_query("Invalid query: " + statement.error()));
  if (statement->parameter_count() != static_cast<int>(sql.parameters.size())) {
    return fail(connection_error("Query failed: ", "the statement has " + std::to_string(statement->parameter_count()) +
                                                       " parameters, not " + std::to_string(sql.parameters.size())));
  }
  for (std::size_t i = 0; i < sql.parameters.size(); ++i) {
    auto bound = statement->bind_text(static_cast<int>(i) + 1, sql.parameters[i]);
    if (!bound) return fail(connection_error("Query failed: ", bound.error()));
  }
  std::vector<records::Snapshot> kept;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(connection_error("Row error: ", row.error()));
    if (!*row) break;
    auto data_json = statement->text_column(0);
    if (!data_json) return fail(connection_error("Row error: ", data_json.error()));
    // One row that does not parse fails the whole query: no partial list.
    auto snapshot = parse_row(*data_json);
    if (!snapshot) return fail(std::move(snapshot.error()));
    if (passes_content_filters(*snapshot, query)) kept.push_back(std::move(*snapshot));
  }
  return kept;
}

StorageResult<bool> delete_snapshot(sqlite3* db, StatementCache& statements, const std::string& snapshot_id) {
  constexpr std::string_view kContext = "Failed to delete snapshot: ";
  auto lease = statements.take(FixedStatement::Delete);
  if (!lease) return fail(connection_error(kContext, lease.error()));
  auto done = lease->statement().bind_text(1, snapshot_id);
  if (done) done = lease->statement().execute();
  if (!done) return fail(connection_error(kContext, done.error()));
  return sqlite3_changes(db) > 0;
}

StorageResult<FlushResult> checkpoint(StatementCache& statements) {
  constexpr std::string_view kContext = "Failed to checkpoint WAL: ";
  {
    auto lease = statements.take(FixedStatement::Checkpoint);
    if (!lease) return fail(connection_error(kContext, lease.error()));
    auto row = lease->statement().step();  // busy flag, log frames, checkpointed frames: not needed
    if (!row) return fail(connection_error(kContext, row.error()));
    if (!*row) return fail(connection_error(kContext, "the checkpoint returned no row"));
  }
  // The count is informative only: failing to get it gives 0, not an error.
  uint64_t count = 0;
  if (auto lease = statements.take(FixedStatement::Count)) {
    auto row = lease->statement().step();
    if (row && *row) count = static_cast<uint64_t>(lease->statement().integer_column(0));
  }
  return FlushResult{std::nullopt, count, 0};
}

StorageResult<bool> check_health(StatementCache& statements) {
  constexpr std::string_view kContext = "Health check failed: ";
  auto lease = statements.take(FixedStatement::HealthCheck);
  if (!lease) return fail(connection_error(kContext, lease.error()));
  Statement& statement = lease->statement();
  auto row = statement.step();
  if (!row) return fail(connection_error(kContext, row.error()));
  if (!*row) return fail(connection_error(kContext, "the query returned no row"));
  statement.integer_column(0);
  return true;
}

}  // namespace quillmere::storage
