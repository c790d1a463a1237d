#pragma once
// Replays stored decisions: loads each again through its storage and, when a
// re-executor is attached, runs it again and compares; without one a replay
// confirms the decision loads and hands back its recorded output and time.
//
// A replay never writes. The engine is a small value: copies share the
// storage and the executor, and every operation's task owns what it needs,
// so the engine may go before a pending task does.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replay/decision_source.hpp"
#include "replay/replay_executor.hpp"
#include "replay/replay_policy.hpp"
#include "replay/replay_result.hpp"
#include "replay/replay_stats.hpp"
#include "runtime/task.hpp"

namespace quillmere::replay {

template <class T>
using ReplayTask = runtime::Task<Result<T, ReplayError>>;

class ReplayEngine {
 public:
  // No operation of the module attaches an executor; tests and embedders may.
  explicit ReplayEngine(std::shared_ptr<const DecisionSource> storage,
                        std::shared_ptr<const ReplayExecutor> executor = nullptr)
      : storage_(std::move(storage)), executor_(std::move(executor)) {}

  ReplayMode default_mode() const { return default_mode_; }

  // An absent mode means default_mode().
  ReplayTask<ReplayResult> replay(std::string snapshot_id, std::optional<ReplayMode> mode) const;

  // A replay whose decision is then held against `policy`: any violation
  // turns the status to Failed, the rest of the result stays as replayed.
  ReplayTask<ReplayResult> replay_with_policy(std::string snapshot_id, ReplayPolicy policy,
                                              std::optional<ReplayMode> mode) const;

  // The policy's violations for the stored decision; nothing is replayed.
  ReplayTask<std::vector<PolicyViolation>> validate(std::string snapshot_id, ReplayPolicy policy) const;

  // One outcome per id, in id order, with at most `max_concurrent` replays
  // in progress at once; a failing id does not stop the others.
  runtime::Task<std::vector<ReplayOutcome>> replay_batch(std::vector<std::string> snapshot_ids,
                                                        std::optional<ReplayMode> mode,
                                                        std::size_t max_concurrent) const;

  // The replay run to its end on the calling thread, without a task, where
  // it would never wait: in validation_only mode, on a thread driving its
  // own block_on, from a source with a form that loads there. Its outcome is
  // appended to `outcomes`; false when it cannot run so, and nothing was done.
  bool replay_here(const std::string& snapshot_id, ReplayMode mode, std::vector<ReplayOutcome>& outcomes) const;

  // A batch in the default mode with 4 permits, summed up.
  runtime::Task<ReplayStats> get_replay_stats(std::vector<std::string> snapshot_ids) const;

 private:
  std::shared_ptr<const DecisionSource> storage_;
  std::shared_ptr<const ReplayExecutor> executor_;
  ReplayMode default_mode_ = ReplayMode::Tolerant;
};

}  // namespace quillmere::replay
