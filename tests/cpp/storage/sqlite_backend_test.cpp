#include "storage/sqlite/backend.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "records/json_form.hpp"
#include "storage/sqlite/schema.hpp"
#include "storage_fixture.hpp"

namespace quillmere::storage {
namespace {

using testing::at;
using testing::decision;
using testing::RawDatabase;
using testing::run;
using testing::snapshot_of;
using SqliteBackendTest = testing::StorageTest;

TEST_F(SqliteBackendTest, WritesTheRowInItsStoredFormat) {
  auto backend = open_file();
  auto with_author = snapshot_of({decision("classify"), decision("route")}, at(0, 120'999'999));
  with_author.metadata.created_by = "alice";
  auto without_author = snapshot_of({}, at(1), records::SnapshotType::Session);
  without_author.metadata.checksum.reset();

  ASSERT_EQ(run(backend.save(with_author)).value(), with_author.metadata.snapshot_id.to_string());
  ASSERT_TRUE(run(backend.save(without_author)).has_value());

  RawDatabase raw(file());
  auto rows = raw.rows(
      "SELECT id, snapshot_type, data_json, created_at, created_by, checksum, typeof(created_at) FROM snapshots "
      "ORDER BY created_at");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], with_author.metadata.snapshot_id.to_string());
  EXPECT_EQ(rows[0][1], "Batch");
  EXPECT_EQ(rows[0][2], records::to_json(with_author));
  EXPECT_EQ(rows[0][3], "2025-01-02 03:04:05.120");  // cut to the millisecond, not rounded
  EXPECT_EQ(rows[0][4], "alice");
  EXPECT_EQ(rows[0][5], with_author.metadata.checksum);
  EXPECT_EQ(rows[0][6], "text");
  EXPECT_EQ(rows[1][1], "Session");
  EXPECT_EQ(rows[1][3], "2025-01-02 03:04:06.000");
  EXPECT_EQ(rows[1][4], std::nullopt);
  EXPECT_EQ(rows[1][5], std::nullopt);
}

TEST_F(SqliteBackendTest, CreatesTheSchemaInWalModeAndKeepsRowsAcrossReopening) {
  EXPECT_EQ(kCreateSnapshotsTable.size(), 310u);
  EXPECT_EQ(kInsertSnapshot.size(), 179u);
  const auto saved = snapshot_of({decision("f")});
  {
    auto backend = open_file();
    ASSERT_TRUE(run(backend.save(saved)).has_value());
  }
  auto reopened = open_file();
  EXPECT_EQ(run(reopened.load(saved.metadata.snapshot_id.to_string())).value(), saved);

  RawDatabase raw(file());
  EXPECT_EQ(raw.value("PRAGMA journal_mode"), "wal");
  // SQLite keeps the table's text from its name on; other readers of the file see it.
  EXPECT_EQ(raw.value("SELECT sql FROM sqlite_master WHERE name = 'snapshots'"),
            "CREATE TABLE snapshots (\n"
            "                id TEXT PRIMARY KEY,\n"
            "                snapshot_type TEXT NOT NULL,\n"
            "                data_json TEXT NOT NULL,\n"
            "                created_at DATETIME NOT NULL,\n"
            "                created_by TEXT,\n"
            "                checksum TEXT\n"
            "            )");
  EXPECT_EQ(raw.value("SELECT tbl_name FROM sqlite_master WHERE name = 'idx_snapshots_created_at'"), "snapshots");
}

TEST_F(SqliteBackendTest, SavingTheSameIdAgainReplacesTheRow) {
  auto backend = memory();
  auto first = snapshot_of({decision("first")});
  auto second = first;
  second.decisions[0].function_name = "second";
  ASSERT_TRUE(run(backend.save(first)).has_value());
  ASSERT_TRUE(run(backend.save(second)).has_value());
  const std::string id = first.metadata.snapshot_id.to_string();
  EXPECT_EQ(run(backend.load(id)).value(), second);
  EXPECT_EQ(run(backend.flush()).value().snapshot_count, 1u);
}

TEST_F(SqliteBackendTest, ADecisionSavedOnItsOwnIsADecisionSnapshotRow) {
  auto backend = memory();
  auto d = decision("score");
  d.metadata.created_by = "bob";
  const std::string id = run(backend.save_decision(d)).value();
  EXPECT_EQ(id, d.metadata.snapshot_id.to_string());

  auto row = run(backend.load(id)).value();
  EXPECT_EQ(row.snapshot_type, records::SnapshotType::Decision);
  EXPECT_EQ(row.metadata, d.metadata);
  ASSERT_EQ(row.decisions.size(), 1u);
  EXPECT_EQ(row.decisions[0], d);
  EXPECT_EQ(run(backend.load_decision(id)).value(), d);
}

TEST_F(SqliteBackendTest, ARecordTooDeepToReadBackIsRefusedAndNothingIsStored) {
  auto backend = memory();
  json::Value deep;
  for (int i = 0; i <= records::kMaxValueLevels; ++i) deep = json::Value(json::Array{std::move(deep)});
  auto d = decision("deep");
  d.inputs.emplace_back("x", std::move(deep), "list");
  auto saved = run(backend.save_decision(d));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().display(), "Serialization error: record nested 128 levels deep; at most 127 can be read back");
  EXPECT_EQ(run(backend.query({})).value(), std::vector<records::Snapshot>{});
}

TEST_F(SqliteBackendTest, LoadDecisionGivesTheFirstDecisionOfAnyRow) {
  auto backend = memory();
  auto batch = snapshot_of({decision("one"), decision("two")});
  auto empty = snapshot_of({});
  ASSERT_TRUE(run(backend.save(batch)).has_value());
  ASSERT_TRUE(run(backend.save(empty)).has_value());

  EXPECT_EQ(run(backend.load_decision(batch.metadata.snapshot_id.to_string())).value().function_name, "one");

  const std::string empty_id = empty.metadata.snapshot_id.to_string();
  auto no_decision = run(backend.load_decision(empty_id));
  ASSERT_FALSE(no_decision.has_value());
  EXPECT_EQ(no_decision.error().display(), "Not found: Decision " + empty_id + " not found");
}

TEST_F(SqliteBackendTest, AMissingIdIsNotFoundForLoadAndLoadDecisionAlike) {
  auto backend = memory();
  const StorageError errors[] = {run(backend.load("nope")).error(), run(backend.load_decision("nope")).error()};
  for (const auto& error : errors) {
    EXPECT_EQ(error.kind, StorageError::Kind::NotFound);
    EXPECT_EQ(error.display(), "Not found: Snapshot nope not found");
  }
}

TEST_F(SqliteBackendTest, DeleteRemovesOnlyThatRowAndSaysWhetherItDid) {
  auto backend = memory();
  auto d = decision("kept");
  auto batch = snapshot_of({d});
  ASSERT_TRUE(run(backend.save_decision(d)).has_value());
  ASSERT_TRUE(run(backend.save(batch)).has_value());
  const std::string id = batch.metadata.snapshot_id.to_string();

  EXPECT_FALSE(run(backend.delete_("no-such-id")).value());
  EXPECT_TRUE(run(backend.delete_(id)).value());
  EXPECT_FALSE(run(backend.delete_(id)).value());
  EXPECT_EQ(run(backend.load_decision(d.metadata.snapshot_id.to_string())).value(), d);
}

TEST_F(SqliteBackendTest, FlushCountsRowsAndTruncatesTheLog) {
  auto in_memory = memory();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run(in_memory.save_decision(decision("f"))).has_value());
  EXPECT_EQ(run(in_memory.flush()).value(), (FlushResult{std::nullopt, 3, 0}));
  EXPECT_TRUE(run(in_memory.health_check()).value());

  auto on_file = open_file();
  ASSERT_TRUE(run(on_file.save_decision(decision("f"))).has_value());
  ASSERT_GT(std::filesystem::file_size(file("snapshots.db-wal")), 0u);
  EXPECT_EQ(run(on_file.flush()).value(), (FlushResult{std::nullopt, 1, 0}));
  EXPECT_EQ(std::filesystem::file_size(file("snapshots.db-wal")), 0u);
}

TEST_F(SqliteBackendTest, OpensUrisAndPrivateDatabases) {
  auto by_uri = SqliteBackend::open("file:" + file("uri.db").string() + "?mode=rwc");
  ASSERT_TRUE(by_uri.has_value()) << by_uri.error().display();
  ASSERT_TRUE(run(by_uri->save_decision(decision("f"))).has_value());
  EXPECT_TRUE(std::filesystem::exists(file("uri.db")));

  // "" and in_memory() are private: two of them never share rows, while copies
  // of one backend do.
  auto temporary = SqliteBackend::open("");
  ASSERT_TRUE(temporary.has_value()) << temporary.error().display();
  auto first = memory();
  auto second = memory();
  SqliteBackend copy(first.connection());
  ASSERT_TRUE(run(first.save_decision(decision("f"))).has_value());
  EXPECT_EQ(run(copy.flush()).value().snapshot_count, 1u);
  EXPECT_EQ(run(second.flush()).value().snapshot_count, 0u);
  EXPECT_EQ(run(temporary->flush()).value().snapshot_count, 0u);
}

// --- failures ---------------------------------------------------------------

TEST_F(SqliteBackendTest, OpeningFailuresAreConnectionErrors) {
  {
    std::ofstream not_a_database(file("garbage.db"), std::ios::binary);
    not_a_database << std::string(4096, 'x');
  }
  {
    RawDatabase raw(file("index-named-snapshots.db"));
    raw.exec("CREATE TABLE other (x); CREATE INDEX snapshots ON other(x);");
  }
  {
    RawDatabase raw(file("view-named-snapshots.db"));
    raw.exec("CREATE VIEW snapshots AS SELECT 1 AS created_at;");
  }
  const struct {
    std::string path;
    std::string display;
  } cases[] = {
      {file("missing-folder/x.db").string(),
       "Connection error: Failed to open database: unable to open database file"},
      {std::string("bad\0path", 8), "Connection error: Failed to open database: path contains a NUL byte at position 3"},
      {file("garbage.db").string(), "Connection error: Failed to set WAL mode: file is not a database"},
      {file("index-named-snapshots.db").string(),
       "Connection error: Failed to create snapshots table: there is already an index named snapshots"},
      {file("view-named-snapshots.db").string(), "Connection error: Failed to create index: views may not be indexed"},
  };
  for (const auto& c : cases) {
    auto backend = SqliteBackend::open(c.path);
    ASSERT_FALSE(backend.has_value()) << c.path;
    EXPECT_EQ(backend.error().display(), c.display);
  }
  EXPECT_FALSE(std::filesystem::exists(file("missing-folder")));
}

TEST_F(SqliteBackendTest, ARowThatIsNotASnapshotFailsLoadAndEveryQueryReachingIt) {
  auto backend = open_file();
  auto good = snapshot_of({decision("f")}, at(0));
  ASSERT_TRUE(run(backend.save(good)).has_value());
  RawDatabase raw(file());
  raw.exec("INSERT INTO snapshots VALUES ('broken', 'Decision', '{\"metadata\": ', '2025-01-02 03:04:09.000', NULL, NULL)");
  // A blob keeps its type where a number would take the column's text affinity.
  raw.exec("INSERT INTO snapshots VALUES ('bytes', 'Decision', x'7b7d', '2025-01-02 03:04:01.000', NULL, NULL)");

  auto load = run(backend.load("broken"));
  ASSERT_FALSE(load.has_value());
  EXPECT_EQ(load.error().kind, StorageError::Kind::Serialization);
  EXPECT_EQ(load.error().display(),
            "Serialization error: " + records::snapshot_from_json("{\"metadata\": ").error().display());

  auto newest_first = run(backend.query({}));
  ASSERT_FALSE(newest_first.has_value());
  EXPECT_EQ(newest_first.error().kind, StorageError::Kind::Serialization);

  // A query whose rows stop before the broken one is unaffected.
  records::SnapshotQuery older;
  older.end_time = at(0);
  older.start_time = at(0);
  EXPECT_EQ(run(backend.query(older)).value(), std::vector{good});

  // data_json holding bytes is refused rather than read as text.
  EXPECT_EQ(run(backend.load("bytes")).error().display(),
            "Connection error: Failed to query snapshot: column 0 (data_json) holds BLOB, not TEXT");
  records::SnapshotQuery oldest;
  oldest.end_time = at(-1);
  EXPECT_EQ(run(backend.query(oldest)).error().display(),
            "Connection error: Row error: column 0 (data_json) holds BLOB, not TEXT");
}

TEST_F(SqliteBackendTest, StatementFailuresCarrySqlitesMessage) {
  auto backend = open_file();
  auto kept = decision("kept");
  ASSERT_TRUE(run(backend.save_decision(kept)).has_value());
  RawDatabase raw(file());
  raw.exec("CREATE TRIGGER no_insert BEFORE INSERT ON snapshots BEGIN SELECT RAISE(ABORT, 'inserts refused'); END;");
  raw.exec("CREATE TRIGGER no_delete BEFORE DELETE ON snapshots BEGIN SELECT RAISE(ABORT, 'deletes refused'); END;");

  EXPECT_EQ(run(backend.save_decision(decision("f"))).error().display(),
            "Connection error: Failed to insert snapshot: inserts refused");
  EXPECT_EQ(run(backend.delete_(kept.metadata.snapshot_id.to_string())).error().display(),
            "Connection error: Failed to delete snapshot: deletes refused");

  // A schema changed under the backend: loads still work (and make the
  // connection read the new schema), the query no longer prepares.
  raw.exec("ALTER TABLE snapshots RENAME COLUMN created_at TO made_at");
  EXPECT_EQ(run(backend.load(kept.metadata.snapshot_id.to_string())).value().decisions.at(0), kept);
  auto query = run(backend.query({}));
  ASSERT_FALSE(query.has_value());
  EXPECT_EQ(query.error().kind, StorageError::Kind::InvalidQuery);
  EXPECT_EQ(query.error().message, "Invalid query: no such column: created_at");
  EXPECT_EQ(query.error().display(), "Invalid query: Invalid query: no such column: created_at");
}

TEST_F(SqliteBackendTest, AHolderLeftMidwayByAnAbnormalEndRefusesEveryLaterOperation) {
  auto backend = memory();
  try {
    backend.connection()->with_lock([](sqlite3*) -> int { throw std::runtime_error("interrupted"); });
  } catch (const std::runtime_error&) {
  }
  auto outcome = run(backend.health_check());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().display().rfind("Connection error: Task join error: ", 0), 0u) << outcome.error().display();
}

}  // namespace
}  // namespace quillmere::storage
