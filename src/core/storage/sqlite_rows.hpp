#pragma once
// The statement sequences of the SQLite backend's operations. Each runs
// synchronously on a connection that the caller holds exclusively (on a
// blocking thread, under the connection lock), with its kept statements.
#include <string>
#include <vector>

#include "records/snapshot.hpp"
#include "records/snapshot_query.hpp"
#include "storage/statement_cache.hpp"
#include "storage/storage_backend.hpp"

struct sqlite3;

namespace quillmere::storage {

// Writes the snapshot's row, replacing any row with its id; gives the id.
StorageResult<std::string> insert_snapshot(StatementCache& statements, const records::Snapshot& snapshot);
StorageResult<records::Snapshot> select_snapshot(StatementCache& statements, const std::string& snapshot_id);
StorageResult<std::vector<records::Snapshot>> select_snapshots(sqlite3* db, const records::SnapshotQuery& query);
StorageResult<bool> delete_snapshot(sqlite3* db, StatementCache& statements, const std::string& snapshot_id);
StorageResult<FlushResult> checkpoint(StatementCache& statements);
StorageResult<bool> check_health(StatementCache& statements);

// The row a decision saved on its own is stored as: a Decision snapshot that
// carries the decision's metadata and the decision itself.
records::Snapshot decision_row(const records::DecisionSnapshot& decision);

}  // namespace quillmere::storage
