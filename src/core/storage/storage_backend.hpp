#pragma once
// The one asynchronous interface through which snapshots and decisions are
// stored, read back, searched and deleted. The buffered backend and the
// replay engine hold any implementation through it.
//
// Every operation returns a pending Task that runs when awaited on a
// Runtime. Implementations copy what they need from their arguments when the
// operation is called, so the caller's records are free as soon as the call
// returns and a pending Task may be dropped unstarted. Implementations are
// shared between threads and guard their own state.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/snapshot.hpp"
#include "records/snapshot_query.hpp"
#include "runtime/task.hpp"
#include "storage/error.hpp"
#include "util/result.hpp"

namespace quillmere::storage {

template <class T>
using StorageResult = Result<T, StorageError>;

template <class T>
using StorageTask = runtime::Task<StorageResult<T>>;

struct FlushResult {
  std::optional<std::string> commit_id;  // absent when the backend makes no commit
  uint64_t snapshot_count = 0;
  uint64_t bytes_written = 0;

  bool operator==(const FlushResult&) const = default;
};

class StorageBackend {
 public:
  virtual ~StorageBackend() = default;

  // Each gives the id under which the record is stored: its snapshot_id.
  virtual StorageTask<std::string> save(const records::Snapshot& snapshot) const = 0;
  virtual StorageTask<std::string> save_decision(const records::DecisionSnapshot& decision) const = 0;

  virtual StorageTask<records::Snapshot> load(std::string snapshot_id) const = 0;
  virtual StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const = 0;
  virtual StorageTask<std::vector<records::Snapshot>> query(records::SnapshotQuery query) const = 0;

  // Whether something was removed. (`delete` itself is a keyword.)
  virtual StorageTask<bool> delete_(std::string snapshot_id) const = 0;

  // Completes work the backend holds back; a plain checkpoint where it holds none.
  virtual StorageTask<FlushResult> flush() const = 0;
  virtual StorageTask<bool> health_check() const = 0;

  // Two operations run to their end on the calling thread, for a backend
  // whose work never waits on the network (SQLite's blocking forms); nullopt
  // from a backend without such a form. Asked for only by a thread that has
  // nothing else to do (the table in runtime/runtime.hpp).
  virtual std::optional<StorageResult<std::string>> save_decision_here(
      const records::DecisionSnapshot& /*decision*/) const {
    return std::nullopt;
  }
  virtual std::optional<StorageResult<records::DecisionSnapshot>> load_decision_here(
      const std::string& /*decision_id*/) const {
    return std::nullopt;
  }
};

}  // namespace quillmere::storage
