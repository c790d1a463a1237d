#pragma once
// The statements of the snapshots table. The texts are kept exactly, blank
// lines and indentation included: SQLite stores the table's text in the
// database file, where other readers of the file see it.
#include <string_view>

#include "storage/error.hpp"
#include "util/result.hpp"

struct sqlite3;

namespace quillmere::storage {

inline constexpr std::string_view kCreateSnapshotsTable =
    "\n"
    "            CREATE TABLE IF NOT EXISTS snapshots (\n"
    "                id TEXT PRIMARY KEY,\n"
    "                snapshot_type TEXT NOT NULL,\n"
    "                data_json TEXT NOT NULL,\n"
    "                created_at DATETIME NOT NULL,\n"
    "                created_by TEXT,\n"
    "                checksum TEXT\n"
    "            )\n"
    "            ";

inline constexpr std::string_view kCreateCreatedAtIndex =
    "CREATE INDEX IF NOT EXISTS idx_snapshots_created_at ON snapshots(created_at)";

inline constexpr std::string_view kInsertSnapshot =
    "\n"
    "            INSERT OR REPLACE INTO snapshots (\n"
    "                id, snapshot_type, data_json, created_at, created_by, checksum\n"
    "            ) VALUES (?, ?, ?, ?, ?, ?)\n"
    "            ";

inline constexpr std::string_view kSelectSnapshot = "SELECT data_json FROM snapshots WHERE id = ?";
inline constexpr std::string_view kSelectSnapshotsBase = "SELECT data_json FROM snapshots WHERE 1=1";
inline constexpr std::string_view kDeleteSnapshot = "DELETE FROM snapshots WHERE id = ?";
inline constexpr std::string_view kCheckpoint = "PRAGMA wal_checkpoint(TRUNCATE)";
inline constexpr std::string_view kCountSnapshots = "SELECT COUNT(*) FROM snapshots";
inline constexpr std::string_view kHealthCheck = "SELECT 1";
// SQLite's default page cache (2 MB) is smaller than a database of a few
// thousand decisions, so every query, and loads by id spread over it, would
// read pages again from the file. A connection that reads keeps up to 64 MB
// of pages; one that only writes stays at the default, which recycles its
// pages, where growing the cache would cost fresh memory for each page written.
// (Kept as a literal: it is run as a NUL-terminated text.)
inline constexpr std::string_view kWidenPageCache = "PRAGMA cache_size = -65536";

// WAL journal, foreign keys, the table and its index, in that order; all are
// idempotent, so reopening a database keeps its rows.
Result<void, StorageError> create_schema(sqlite3* db);

}  // namespace quillmere::storage
