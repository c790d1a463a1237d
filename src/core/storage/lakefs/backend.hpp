#pragma once
// The storage interface on one branch of a lakeFS repository. Snapshots and
// decisions are JSON objects: "snapshots/{id}.json" and "decisions/{id}.json".
// `save` only queues a snapshot; `flush` uploads the queue (each snapshot and
// each of its decisions) and commits the branch. `save_decision` uploads at
// once, uncommitted. Every upload goes through lakeFS's staging: a presigned
// URL from the server, the bytes sent there, then a link into the branch.
//
// Construction sends nothing. A copy shares the HTTP client (its
// connections), the authentication method (its cached credentials) and the
// queue with the backend it was copied from.
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "storage/lakefs/auth.hpp"
#include "storage/lakefs/config.hpp"
#include "storage/lakefs/rest.hpp"
#include "storage/storage_backend.hpp"
#include "util/argument_check.hpp"

namespace quillmere::storage {

// The snapshots that `save` queued and no flush has taken yet, in call order.
// A snapshot that save queued, with the JSON form written (and so checked)
// then, which the flush uploads.
struct QueuedSnapshot {
  records::Snapshot snapshot;
  std::string json;
};

class PendingSnapshots {
 public:
  void push(QueuedSnapshot queued);
  std::deque<QueuedSnapshot> take_all();
  // Puts the snapshots of a failed flush back in front, in their order, so
  // that what was saved meanwhile stays behind them.
  void put_back(std::deque<QueuedSnapshot> snapshots);
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<QueuedSnapshot> queue_;
};

class LakeFSBackend final : public StorageBackend {
 public:
  // Refuses, as `check_config` does, a configuration whose names could reach
  // another resource than the one they name (Connection with its text).
  static StorageResult<LakeFSBackend> create(LakeFSConfig config, UnixClock clock = system_unix_seconds);
  // No NUL in the endpoint, repository or branch, and a host in the endpoint.
  static Result<void, ArgumentError> check_config(const LakeFSConfig& config);

  // The copy that the buffered backend and the replay engine keep: texts
  // copied, client, authentication method and queue shared.
  LakeFSBackend clone() const { return *this; }

  // The server root: trailing "/" removed, and "/api/v1" too, as lakeFS's own
  // tools write an endpoint.
  const std::string& endpoint() const { return endpoint_; }
  const LakeFSAuthProvider& auth() const { return *rest_.auth(); }
  size_t pending_count() const { return pending_->size(); }

  StorageTask<std::string> save(const records::Snapshot& snapshot) const override;
  StorageTask<std::string> save_decision(const records::DecisionSnapshot& decision) const override;
  StorageTask<records::Snapshot> load(std::string snapshot_id) const override;
  StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const override;
  // Follows the listing's pages until `limit` matches are found or none is
  // left; the picked matches come back newest first.
  StorageTask<std::vector<records::Snapshot>> query(records::SnapshotQuery query) const override;
  // True once the snapshot object is gone; a missing one is NotFound, never false.
  StorageTask<bool> delete_(std::string snapshot_id) const override;
  StorageTask<FlushResult> flush() const override;
  StorageTask<bool> health_check() const override;


 private:
  LakeFSBackend(std::string endpoint, LakeFSRest rest);
  // The tasks of flush, health_check and query own a copy of the backend.
  static StorageTask<FlushResult> flush_queue(LakeFSBackend self);
  static StorageTask<bool> check_repository(LakeFSBackend self);
  static StorageTask<std::vector<records::Snapshot>> run_query(LakeFSBackend self, records::SnapshotQuery query);
  // load without masking its error: a query passes over objects it cannot
  // load, and masks its own error once.
  StorageTask<records::Snapshot> load_unmasked(std::string snapshot_id) const;
  // `operation` with every secret of the authentication method masked in its
  // error: a reply quoted there may echo the Authorization header sent.
  template <class T>
  static StorageTask<T> secrets_masked(std::shared_ptr<const LakeFSAuthProvider> auth, StorageTask<T> operation) {
    auto outcome = co_await std::move(operation);
    if (!outcome) co_return fail(masked(std::move(outcome.error()), auth->secrets()));
    co_return outcome;
  }

  std::string endpoint_;
  LakeFSRest rest_;
  std::shared_ptr<PendingSnapshots> pending_;
};

}  // namespace quillmere::storage
