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

#include "http/client.hpp"
#include "storage/lakefs_auth.hpp"
#include "storage/lakefs_config.hpp"
#include "storage/lakefs_replies.hpp"
#include "storage/storage_backend.hpp"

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
  static StorageResult<LakeFSBackend> create(LakeFSConfig config, UnixClock clock = system_unix_seconds);

  // The copy that the buffered backend and the replay engine keep: texts
  // copied, client, authentication method and queue shared.
  LakeFSBackend clone() const { return *this; }

  const std::string& endpoint() const { return endpoint_; }
  const LakeFSAuthProvider& auth() const { return *auth_; }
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

  // The REST calls the operations are made of (see lakefs_rest.cpp).
  StorageTask<http::Response> send_with_auth(http::Request request) const;
  StorageTask<std::string> download_object(std::string path) const;
  StorageTask<void> upload_object(std::string path, std::string bytes) const;
  StorageTask<ObjectStats> get_object_stats(std::string path) const;
  StorageTask<void> delete_object(std::string path) const;
  // One page of the snapshot listing, from after `after` (none: the first).
  StorageTask<ListResponse> list_objects(std::optional<std::string> after) const;

 private:
  LakeFSBackend() = default;
  // The tasks of flush and health_check own a copy of the backend.
  static StorageTask<FlushResult> flush_queue(LakeFSBackend self);
  static StorageTask<bool> check_repository(LakeFSBackend self);

  std::string repository_url() const;       // {endpoint}/api/v1/repositories/{repository}
  std::string ref_url(std::string_view tail) const;     // .../refs/{branch}{tail}
  std::string branch_url(std::string_view tail) const;  // .../branches/{branch}{tail}

  std::string endpoint_;  // without trailing "/"
  std::string repository_;
  std::string branch_;
  std::string access_key_;
  std::string secret_key_;
  std::shared_ptr<const http::Client> client_;
  std::shared_ptr<const LakeFSAuthProvider> auth_;
  std::shared_ptr<PendingSnapshots> pending_;
};

}  // namespace quillmere::storage
