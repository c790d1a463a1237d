#pragma once
// One writer task in front of another backend: callers hand it decisions,
// the task forwards them one at a time to the inner backend, and each caller
// waits for the result of its own. Writes to the inner backend are strictly
// sequential, and at most `buffer_size` of them wait in the queue; there is
// no batching, no timer and no flush.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "storage/storage_backend.hpp"

namespace quillmere::storage {

struct BufferedMessage {
  std::variant<records::Snapshot, records::DecisionSnapshot> record;  // save or save_decision
  runtime::Sender<StorageResult<std::string>> reply;                   // a one-reply channel
};

class BufferedBackend {
 public:
  // Starts the writer task on `runtime`. A buffer_size of 0 is refused with
  // "mpsc bounded channel requires buffer > 0".
  static Result<std::shared_ptr<BufferedBackend>, std::string> create(std::shared_ptr<const StorageBackend> inner,
                                                                      std::size_t buffer_size,
                                                                      runtime::Runtime& runtime);

  // The id the inner backend gives the decision, or its error unchanged.
  // The decision is copied into the message at once.
  StorageTask<std::string> save_decision(const records::DecisionSnapshot& decision) const;

  // The same save done at once on the calling thread, for a caller that
  // would only wait for the task: possible when the writer is idle and the
  // inner backend has a calling-thread form (SQLite). Otherwise nullopt, and the
  // call goes through save_decision.
  std::optional<StorageResult<std::string>> save_decision_now(const records::DecisionSnapshot& decision) const;

  // Dropping the last handle closes the channel: the writer handles what is
  // still queued, then ends and lets go of the inner backend.
  BufferedBackend(std::shared_ptr<const StorageBackend> inner, runtime::Sender<BufferedMessage> sender);

 private:
  std::shared_ptr<const StorageBackend> inner_;
  runtime::Sender<BufferedMessage> sender_;
};

}  // namespace quillmere::storage
