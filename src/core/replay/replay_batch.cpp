// Batch replay: every id's replay runs as its own task on the executor of the
// task that runs the batch (from Python, the waiting caller's thread), so they
// interleave at their waits; a fair semaphore keeps at most max_concurrent of
// them between their load and their end, and lets them start in id order.
#include "replay/replay_engine.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/park.hpp"
#include "runtime/semaphore.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>

// Every co_await here stands alone (the g++ 12 faults in runtime/task.hpp).

namespace quillmere::replay {
namespace {

// Where the replays of one batch leave their outcomes: one place per id,
// written by that id's replay, and the count of replays not yet ended,
// whose last one wakes the batch. Shared with every replay, so that one
// outliving a dropped batch still writes into live memory.
// (The outcomes start as blank results rather than empty optionals, so that
// the batch hands the vector on whole instead of moving each result again.)
struct BatchOutcomes {
  explicit BatchOutcomes(std::size_t count) : outcomes(count), filled(count, false), running(count) {}

  std::mutex mutex;
  std::vector<ReplayOutcome> outcomes;
  std::vector<bool> filled;
  std::size_t running;
  runtime::Wake batch;  // the batch, once it waits for the last replay
};

// One replay's place. It counts as ended when it goes, whether or not it was
// filled: a replay torn down before its end (the runtime shutting down)
// leaves its place empty rather than the batch waiting forever.
class OutcomeSlot {
 public:
  OutcomeSlot(std::shared_ptr<BatchOutcomes> outcomes, std::size_t index)
      : outcomes_(std::move(outcomes)), index_(index) {}
  OutcomeSlot(OutcomeSlot&&) noexcept = default;
  OutcomeSlot& operator=(OutcomeSlot&&) = delete;
  ~OutcomeSlot() {
    if (!outcomes_) return;
    runtime::Wake batch;
    {
      std::lock_guard lock(outcomes_->mutex);
      if (--outcomes_->running == 0) batch = std::move(outcomes_->batch);
    }
    batch();
  }

  void fill(ReplayOutcome&& outcome) {
    std::lock_guard lock(outcomes_->mutex);
    outcomes_->outcomes[index_] = std::move(outcome);
    outcomes_->filled[index_] = true;
  }

 private:
  std::shared_ptr<BatchOutcomes> outcomes_;
  std::size_t index_;
};

// The permit is held for the whole replay and given back by its destructor,
// whichever way the replay ends.
runtime::Task<void> replay_one(ReplayTask<ReplayResult> replay, runtime::Semaphore semaphore, OutcomeSlot slot) {
  runtime::Semaphore::Permit permit = co_await semaphore.acquire();
  ReplayOutcome outcome = co_await std::move(replay);
  slot.fill(std::move(outcome));
}

ReplayOutcome no_outcome() { return fail(ReplayError::execution("replay ended without an outcome")); }

// A replay that throws leaves its place without an outcome, as it does when
// it runs as a task of its own.
bool replay_here_guarded(const ReplayEngine& engine, const std::string& snapshot_id, ReplayMode mode,
                         std::vector<ReplayOutcome>& outcomes) {
  try {
    return engine.replay_here(snapshot_id, mode, outcomes);
  } catch (...) {
    outcomes.push_back(no_outcome());
    return true;
  }
}

// The -Wmismatched-new-delete that g++ 12 gives here is false (runtime/task.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<ReplayOutcome> replay_guarded(ReplayEngine engine, std::string snapshot_id, ReplayMode mode) {
  try {
    auto replay = engine.replay(std::move(snapshot_id), mode);
    ReplayOutcome outcome = co_await std::move(replay);
    co_return outcome;
  } catch (...) {
  }
  co_return no_outcome();
}

runtime::Task<std::vector<ReplayOutcome>> batch_on(ReplayEngine engine, std::vector<std::string> snapshot_ids,
                                                   ReplayMode mode, std::size_t max_concurrent) {
  if (snapshot_ids.empty()) co_return std::vector<ReplayOutcome>{};
  // Where the first replay runs to its end on this thread, so does every
  // one: the tasks would have run the same way there, each to its end before
  // the next one's start (so no more than one held a permit), and none of
  // their frames, permits or places are needed. Should the source stop
  // loading on this thread part-way, the rest run as tasks, in turn.
  std::vector<ReplayOutcome> outcomes_here;
  if (replay_here_guarded(engine, snapshot_ids.front(), mode, outcomes_here)) {
    outcomes_here.reserve(snapshot_ids.size());
    for (std::size_t i = 1; i < snapshot_ids.size(); ++i) {
      if (replay_here_guarded(engine, snapshot_ids[i], mode, outcomes_here)) continue;
      auto replay = replay_guarded(engine, std::move(snapshot_ids[i]), mode);
      ReplayOutcome awaited = co_await std::move(replay);
      outcomes_here.push_back(std::move(awaited));
    }
    co_return outcomes_here;
  }
  auto outcomes = std::make_shared<BatchOutcomes>(snapshot_ids.size());
  {
    // A semaphore without permits would leave every replay waiting forever.
    runtime::Semaphore semaphore(max_concurrent == 0 ? 1 : max_concurrent);
    auto executor = co_await asio::this_coro::executor;
    for (std::size_t i = 0; i < snapshot_ids.size(); ++i) {
      // The batch owns its ids, so each replay takes its own over.
      auto replay = engine.replay(std::move(snapshot_ids[i]), mode);
      asio::co_spawn(executor, replay_one(std::move(replay), semaphore, OutcomeSlot(outcomes, i)), asio::detached);
    }
  }
  auto wait_for_the_last = [&outcomes](runtime::Wake wake) {
    std::unique_lock lock(outcomes->mutex);
    if (outcomes->running > 0) {
      outcomes->batch = std::move(wake);
      return;
    }
    lock.unlock();
    wake();
  };
  co_await runtime::park(std::move(wait_for_the_last));

  for (std::size_t i = 0; i < outcomes->outcomes.size(); ++i) {
    if (!outcomes->filled[i]) outcomes->outcomes[i] = no_outcome();
  }
  co_return std::move(outcomes->outcomes);
}
#pragma GCC diagnostic pop

}  // namespace

runtime::Task<std::vector<ReplayOutcome>> ReplayEngine::replay_batch(std::vector<std::string> snapshot_ids,
                                                                    std::optional<ReplayMode> mode,
                                                                    std::size_t max_concurrent) const {
  return batch_on(*this, std::move(snapshot_ids), mode.value_or(default_mode_), max_concurrent);
}

}  // namespace quillmere::replay
