// Batch replay: every id's replay runs as its own task on the executor of the
// task that runs the batch (from Python, the waiting caller's thread), so they
// interleave at their waits; a fair semaphore keeps at most max_concurrent of
// them between their load and their end, and lets them start in id order.
#include "replay/replay_engine.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>
#include <utility>

#include "runtime/channel.hpp"
#include "runtime/semaphore.hpp"

// g++ 12 miscompiles a co_await inside a condition and one whose operand is a
// lambda temporary: every co_await here stands alone.

namespace quillmere::replay {
namespace {

using Finished = std::pair<std::size_t, ReplayOutcome>;

// The permit is held for the whole replay and given back by its destructor,
// whichever way the replay ends.
runtime::Task<void> replay_one(ReplayTask<ReplayResult> replay, runtime::Semaphore semaphore, std::size_t index,
                               runtime::Sender<Finished> done) {
  runtime::Semaphore::Permit permit = co_await semaphore.acquire();
  ReplayOutcome outcome = co_await std::move(replay);
  // The channel holds one place per id, so this never has to wait; it fails
  // only when the batch itself is gone, and then nobody wants the outcome.
  (void)done.try_send(Finished{index, std::move(outcome)});
}

// g++ 12 pairs this frame's allocation (asio's aligned_alloc) with the
// frame class's own operator delete, which frees it correctly, and warns of
// a mismatch that is not there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<std::vector<ReplayOutcome>> batch_on(ReplayEngine engine, std::vector<std::string> snapshot_ids,
                                                   ReplayMode mode, std::size_t max_concurrent) {
  if (snapshot_ids.empty()) co_return std::vector<ReplayOutcome>{};
  auto channel = runtime::make_channel<Finished>(snapshot_ids.size());
  runtime::Receiver<Finished> finished = std::move(channel->second);
  {
    runtime::Sender<Finished> sender = std::move(channel->first);
    // A semaphore without permits would leave every replay waiting forever.
    runtime::Semaphore semaphore(max_concurrent == 0 ? 1 : max_concurrent);
    auto executor = co_await asio::this_coro::executor;
    for (std::size_t i = 0; i < snapshot_ids.size(); ++i) {
      asio::co_spawn(executor, replay_one(engine.replay(snapshot_ids[i], mode), semaphore, i, sender), asio::detached);
    }
  }  // the batch's own sender goes, so the channel closes when the last replay ends

  std::vector<std::optional<ReplayOutcome>> slots(snapshot_ids.size());
  for (;;) {
    std::optional<Finished> next = co_await finished.receive();
    if (!next) break;
    slots[next->first].emplace(std::move(next->second));
  }
  std::vector<ReplayOutcome> outcomes;
  outcomes.reserve(slots.size());
  for (auto& slot : slots) {
    // Only a replay task torn down before its end leaves a slot empty.
    if (slot) outcomes.push_back(std::move(*slot));
    else outcomes.push_back(fail(ReplayError::execution("replay ended without an outcome")));
  }
  co_return outcomes;
}
#pragma GCC diagnostic pop

}  // namespace

runtime::Task<std::vector<ReplayOutcome>> ReplayEngine::replay_batch(std::vector<std::string> snapshot_ids,
                                                                    std::optional<ReplayMode> mode,
                                                                    std::size_t max_concurrent) const {
  return batch_on(*this, std::move(snapshot_ids), mode.value_or(default_mode_), max_concurrent);
}

}  // namespace quillmere::replay
