#pragma once
// The storage interface on a SQLite database: one row of the `snapshots`
// table per snapshot (and per decision saved on its own), holding the
// record's whole JSON form.
//
// Opening runs on the calling thread. Every operation runs its statements as
// blocking work (run_blocking), holding the connection lock for the whole
// sequence, so the worker threads never wait on SQLite. Each also has a
// blocking form, called directly by a thread that would only wait for the
// task (every call from Python; the table in runtime/runtime.hpp): same
// statements, results and error texts, without a task's frames.
//
// A SqliteBackend is only a handle on its connection holder: copies share the
// connection, its lock and its rows (an in-memory database included).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_backend.hpp"

namespace quillmere::storage {

class SqliteBackend final : public StorageBackend {
 public:
  // A file path, a "file:" URI, or "" for SQLite's private temporary database.
  static StorageResult<SqliteBackend> open(std::string_view path);
  static StorageResult<SqliteBackend> in_memory();

  // A backend on an existing holder, e.g. one taken from another backend.
  explicit SqliteBackend(std::shared_ptr<SqliteConnection> connection) : connection_(std::move(connection)) {}

  const std::shared_ptr<SqliteConnection>& connection() const { return connection_; }

  StorageTask<std::string> save(const records::Snapshot& snapshot) const override;
  StorageTask<std::string> save_decision(const records::DecisionSnapshot& decision) const override;
  StorageTask<records::Snapshot> load(std::string snapshot_id) const override;
  // The first decision of the row with that id, whatever the row's type.
  StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const override;
  // Newest first. Limit and offset count rows before the content filters, so
  // fewer than `limit` snapshots may come back although more would match.
  StorageTask<std::vector<records::Snapshot>> query(records::SnapshotQuery query) const override;
  StorageTask<bool> delete_(std::string snapshot_id) const override;
  // A WAL checkpoint; the count is the number of rows, commit_id is absent.
  StorageTask<FlushResult> flush() const override;
  StorageTask<bool> health_check() const override;
  std::optional<StorageResult<std::string>> save_decision_here(
      const records::DecisionSnapshot& decision) const override {
    return save_decision_blocking(decision);
  }
  std::optional<StorageResult<records::DecisionSnapshot>> load_decision_here(
      const std::string& decision_id) const override {
    return load_decision_blocking(decision_id);
  }

  StorageResult<std::string> save_blocking(const records::Snapshot& snapshot) const;
  StorageResult<std::string> save_decision_blocking(const records::DecisionSnapshot& decision) const;
  StorageResult<records::Snapshot> load_blocking(const std::string& snapshot_id) const;
  StorageResult<records::DecisionSnapshot> load_decision_blocking(const std::string& decision_id) const;
  StorageResult<std::vector<records::Snapshot>> query_blocking(const records::SnapshotQuery& query) const;
  StorageResult<bool> delete_blocking(const std::string& snapshot_id) const;
  StorageResult<FlushResult> flush_blocking() const;
  StorageResult<bool> health_check_blocking() const;

 private:
  std::shared_ptr<SqliteConnection> connection_;
};

}  // namespace quillmere::storage
