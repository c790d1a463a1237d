#pragma once
// The statement sequences of the SQLite backend's operations. Each runs
// synchronously on a connection that the caller holds exclusively (on a
// blocking thread, under the connection lock), with its kept statements.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/snapshot.hpp"
#include "records/snapshot_query.hpp"
#include "storage/sqlite/statement_cache.hpp"
#include "storage/storage_backend.hpp"

struct sqlite3;

namespace quillmere::storage {

// A row of the snapshots table as the insert binds it. It is made on the
// caller's thread, so that a save owns only the row's texts (not a copy of
// the records) and does nothing but write them under the connection lock.
struct SnapshotRow {
  std::string id;
  std::string_view snapshot_type;  // one of the fixed type names
  std::string data_json;
  std::string created_at;
  std::optional<std::string> created_by;
  std::optional<std::string> checksum;
};

// Both refuse (a serialization error) a record whose text opens more levels
// than the reader reads back: nothing is stored that could not be loaded.
StorageResult<SnapshotRow> snapshot_row(const records::Snapshot& snapshot);
// The row a decision saved on its own is stored as: a Decision snapshot that
// carries the decision's metadata and the decision itself.
StorageResult<SnapshotRow> decision_row(const records::DecisionSnapshot& decision);

// Writes the row, replacing any row with its id; gives the id.
StorageResult<std::string> insert_snapshot(StatementCache& statements, const SnapshotRow& row);
StorageResult<records::Snapshot> select_snapshot(StatementCache& statements, const std::string& snapshot_id);
StorageResult<std::vector<records::Snapshot>> select_snapshots(sqlite3* db, StatementCache& statements,
                                                              const records::SnapshotQuery& query);
StorageResult<bool> delete_snapshot(sqlite3* db, StatementCache& statements, const std::string& snapshot_id);
StorageResult<FlushResult> checkpoint(StatementCache& statements);
StorageResult<bool> check_health(StatementCache& statements);

}  // namespace quillmere::storage
