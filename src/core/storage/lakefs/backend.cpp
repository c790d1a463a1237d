#include "storage/lakefs/backend.hpp"

#include "records/json_form.hpp"

namespace quillmere::storage {
namespace {

using records::DecisionSnapshot;
using records::Snapshot;

std::string snapshot_path(std::string_view id) { return "snapshots/" + std::string(id) + ".json"; }
std::string decision_path(std::string_view id) { return "decisions/" + std::string(id) + ".json"; }

// The server root of an endpoint: every trailing "/" removed, then a
// trailing "/api/v1" (and the "/" before it) when it lies in the path, not
// in the host ("http://api/v1" is the host "api").
std::string server_root(std::string endpoint) {
  const auto trim_slashes = [&] {
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  };
  trim_slashes();
  constexpr std::string_view kApiRoot = "/api/v1";
  const size_t scheme = endpoint.find("://");
  const size_t path_start = endpoint.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (endpoint.ends_with(kApiRoot) && path_start != std::string::npos &&
      endpoint.size() - kApiRoot.size() >= path_start) {
    endpoint.resize(endpoint.size() - kApiRoot.size());
    trim_slashes();
  }
  return endpoint;
}

// The operations run on a copy of the REST calls (or of the backend) that
// their task owns, so a pending task never points back at the object it was
// started from.

// `json` is the decision's stored form, or why it has none (too deep to read back).
StorageTask<std::string> upload_decision(LakeFSRest rest, std::string id, Result<std::string, std::string> json) {
  if (!json) co_return fail(StorageError::serialization(std::move(json.error())));
  auto uploading = rest.upload_object(decision_path(id), std::move(*json));
  auto uploaded = co_await std::move(uploading);
  if (!uploaded) co_return fail(std::move(uploaded.error()));
  co_return id;
}

template <class Record, class Read>
StorageTask<Record> download_record(LakeFSRest rest, std::string path, Read read) {
  auto downloading = rest.download_object(std::move(path));
  auto bytes = co_await std::move(downloading);
  if (!bytes) co_return fail(std::move(bytes.error()));
  auto record = read(*bytes);
  if (!record) co_return fail(StorageError::serialization(record.error().display()));
  co_return std::move(*record);
}

StorageTask<std::string> queue_snapshot(std::shared_ptr<PendingSnapshots> pending, Snapshot snapshot) {
  // A snapshot with no stored form is refused here: queued, it would fail
  // every flush from then on. The form written is the one the flush uploads.
  auto stored = records::snapshot_to_json(snapshot);
  if (!stored) co_return fail(StorageError::serialization(std::move(stored.error())));
  std::string id = snapshot.metadata.snapshot_id.to_string();
  pending->push(QueuedSnapshot{std::move(snapshot), std::move(*stored)});
  co_return id;
}

StorageTask<bool> delete_snapshot(LakeFSRest rest, std::string path) {
  auto stating = rest.get_object_stats(path);
  auto stats = co_await std::move(stating);
  if (!stats) co_return fail(std::move(stats.error()));
  auto deleting = rest.delete_object(std::move(path));
  auto deleted = co_await std::move(deleting);
  if (!deleted) co_return fail(std::move(deleted.error()));
  co_return true;
}

// Uploads each snapshot and then each of its decisions, in queue order, and
// adds the document lengths to `bytes_written`.
StorageTask<void> upload_all(const LakeFSRest& rest, const std::deque<QueuedSnapshot>& snapshots,
                             uint64_t& bytes_written) {
  for (const QueuedSnapshot& queued : snapshots) {
    const Snapshot& snapshot = queued.snapshot;
    bytes_written += queued.json.size();
    // A copy: a failed flush queues the snapshot again with its text.
    auto uploading = rest.upload_object(snapshot_path(snapshot.metadata.snapshot_id.to_string()), queued.json);
    auto uploaded = co_await std::move(uploading);
    if (!uploaded) co_return fail(std::move(uploaded.error()));
    for (const DecisionSnapshot& decision : snapshot.decisions) {
      auto decision_json = records::decision_snapshot_to_json(decision);
      if (!decision_json) co_return fail(StorageError::serialization(std::move(decision_json.error())));
      bytes_written += decision_json->size();
      auto uploading_decision = rest.upload_object(decision_path(decision.metadata.snapshot_id.to_string()),
                                                   std::move(*decision_json));
      auto decision_uploaded = co_await std::move(uploading_decision);
      if (!decision_uploaded) co_return fail(std::move(decision_uploaded.error()));
    }
  }
  co_return Result<void, StorageError>{};
}

}  // namespace

void PendingSnapshots::push(QueuedSnapshot queued) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(queued));
}

std::deque<QueuedSnapshot> PendingSnapshots::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(queue_, {});
}

void PendingSnapshots::put_back(std::deque<QueuedSnapshot> snapshots) {
  std::lock_guard lock(mutex_);
  queue_.insert(queue_.begin(), std::make_move_iterator(snapshots.begin()), std::make_move_iterator(snapshots.end()));
}

size_t PendingSnapshots::size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Result<void, ArgumentError> LakeFSBackend::check_config(const LakeFSConfig& config) {
  if (auto endpoint = check_server_url("endpoint", config.endpoint); !endpoint) return endpoint;
  if (auto repository = refuse_nul("repository", config.repository); !repository) return repository;
  return refuse_nul("branch", config.branch);
}

LakeFSBackend::LakeFSBackend(std::string endpoint, LakeFSRest rest)
    : endpoint_(std::move(endpoint)), rest_(std::move(rest)), pending_(std::make_shared<PendingSnapshots>()) {}

StorageResult<LakeFSBackend> LakeFSBackend::create(LakeFSConfig config, UnixClock clock) {
  if (auto checked = check_config(config); !checked) return fail(StorageError::connection(checked.error().display()));
  std::string endpoint = server_root(std::move(config.endpoint));
  const LakeFSAuth auth =
      config.auth ? std::move(*config.auth) : LakeFSAuth{LakeFSAuth::Basic{config.access_key, config.secret_key}};
  auto provider = make_auth_provider(auth, endpoint, std::move(clock));
  if (!provider) return fail(std::move(provider.error()));
  auto rest = LakeFSRest::create(endpoint, config.repository, config.branch, std::move(*provider));
  if (!rest) return fail(std::move(rest.error()));
  return LakeFSBackend(std::move(endpoint), std::move(*rest));
}

StorageTask<std::string> LakeFSBackend::save(const Snapshot& snapshot) const {
  return queue_snapshot(pending_, snapshot);
}

StorageTask<std::string> LakeFSBackend::save_decision(const DecisionSnapshot& decision) const {
  return secrets_masked(rest_.auth(), upload_decision(rest_, decision.metadata.snapshot_id.to_string(),
                                               records::decision_snapshot_to_json(decision)));
}

StorageTask<Snapshot> LakeFSBackend::load_unmasked(std::string snapshot_id) const {
  return download_record<Snapshot>(rest_, snapshot_path(snapshot_id), records::snapshot_from_json);
}

StorageTask<Snapshot> LakeFSBackend::load(std::string snapshot_id) const {
  return secrets_masked(rest_.auth(), load_unmasked(std::move(snapshot_id)));
}

StorageTask<DecisionSnapshot> LakeFSBackend::load_decision(std::string decision_id) const {
  return secrets_masked(rest_.auth(), download_record<DecisionSnapshot>(rest_, decision_path(decision_id),
                                                                 records::decision_snapshot_from_json));
}

StorageTask<bool> LakeFSBackend::delete_(std::string snapshot_id) const {
  return secrets_masked(rest_.auth(), delete_snapshot(rest_, snapshot_path(snapshot_id)));
}

StorageTask<FlushResult> LakeFSBackend::flush() const { return secrets_masked(rest_.auth(), flush_queue(*this)); }

StorageTask<FlushResult> LakeFSBackend::flush_queue(LakeFSBackend self) {
  std::deque<QueuedSnapshot> taken = self.pending_->take_all();
  if (taken.empty()) co_return FlushResult{};
  const uint64_t snapshot_count = taken.size();
  uint64_t bytes_written = 0;
  auto uploading = upload_all(self.rest_, taken, bytes_written);
  auto outcome = co_await std::move(uploading);
  std::string commit_id;
  if (outcome) {
    auto committing = self.rest_.commit(taken.size());
    auto committed = co_await std::move(committing);
    if (committed) commit_id = std::move(*committed);
    else outcome = fail(std::move(committed.error()));
  }
  if (!outcome) {
    // Nothing saved is lost: a failed flush queues its snapshots again, ahead
    // of those saved meanwhile, and a later flush uploads them anew.
    self.pending_->put_back(std::move(taken));
    co_return fail(std::move(outcome.error()));
  }
  co_return FlushResult{std::move(commit_id), snapshot_count, bytes_written};
}

StorageTask<bool> LakeFSBackend::health_check() const { return secrets_masked(rest_.auth(), check_repository(*this)); }

StorageTask<bool> LakeFSBackend::check_repository(LakeFSBackend self) {
  auto sending = self.rest_.get_repository();
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(StorageError::connection("Health check failed: " + reply.error().display()));
  co_return reply->success();
}

}  // namespace quillmere::storage
