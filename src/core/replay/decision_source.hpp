#pragma once
// Where the replay engine loads decisions from. The engine needs nothing of
// a storage backend but load_decision, so it asks for no more: any backend,
// or a handle that only knows how to load, can feed it.
#include <memory>
#include <optional>
#include <string>

#include "records/snapshot.hpp"
#include "storage/storage_backend.hpp"

namespace quillmere::replay {

class DecisionSource {
 public:
  virtual ~DecisionSource() = default;
  virtual storage::StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const = 0;

  // The same load run on the calling thread, for a source that has such a
  // form (SQLite's blocking one); nullopt otherwise. The engine asks for it
  // only on a thread that drives its own task (block_on), where the load's
  // blocking work would run inline anyway: it spares the task's frames.
  virtual std::optional<storage::StorageResult<records::DecisionSnapshot>> load_decision_here(
      const std::string& /*decision_id*/) const {
    return std::nullopt;
  }
};

// A full storage backend used as a decision source (it is shared, not copied).
class BackendSource final : public DecisionSource {
 public:
  explicit BackendSource(std::shared_ptr<const storage::StorageBackend> backend) : backend_(std::move(backend)) {}
  storage::StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const override {
    return backend_->load_decision(std::move(decision_id));
  }
  std::optional<storage::StorageResult<records::DecisionSnapshot>> load_decision_here(
      const std::string& decision_id) const override {
    return backend_->load_decision_here(decision_id);
  }

 private:
  std::shared_ptr<const storage::StorageBackend> backend_;
};

}  // namespace quillmere::replay
