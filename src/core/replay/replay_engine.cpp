#include "replay/replay_engine.hpp"

#include <chrono>

#include "records/parts.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sleep.hpp"

// Every co_await here stands alone (the g++ 12 faults in runtime/task.hpp).

namespace quillmere::replay {
namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since `start`, the remainder dropped.
double elapsed_ms(Clock::time_point start) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

ReplayResult loaded_result(records::DecisionSnapshot&& decision, double execution_time_ms) {
  return ReplayResult{.execution_time_ms = execution_time_ms, .original_snapshot = std::move(decision)};
}

ReplayError load_failure(const std::string& snapshot_id, const StorageError& error) {
  return ReplayError::snapshot_not_found("Failed to load snapshot " + snapshot_id + ": " + error.display());
}

ReplayTask<ReplayResult> execute_again(std::shared_ptr<const ReplayExecutor> executor,
                                       records::DecisionSnapshot decision, ReplayMode mode, Clock::time_point start) {
  if (decision.model_parameters && !executor->supports_model(decision.model_parameters->model_name)) {
    co_return fail(ReplayError::execution("Executor '" + executor->name() + "' does not support model '" +
                                          decision.model_parameters->model_name + "'"));
  }
  auto run = executor->execute(decision.inputs, decision.model_parameters, decision, ExecutorContext{});
  Result<ExecutorOutput, ReplayError> executed = co_await std::move(run);
  if (!executed) co_return fail(std::move(executed.error()));
  const double time = elapsed_ms(start);
  const OutputComparison comparison = executor->compare(decision.outputs, executed->outputs, comparison_threshold(mode));
  ReplayResult result = loaded_result(std::move(decision), time);
  result.replay_output = records::outputs_to_json_array(executed->outputs);
  result.outputs_match = comparison.matches;
  result.status = comparison.matches ? ReplayStatus::Success : ReplayStatus::Failed;
  co_return result;
}

// The -Wmismatched-new-delete that g++ 12 gives here is false (runtime/task.hpp).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
ReplayTask<ReplayResult> replay_on(std::shared_ptr<const DecisionSource> storage,
                                   std::shared_ptr<const ReplayExecutor> executor, std::string snapshot_id,
                                   ReplayMode mode) {
  const Clock::time_point start = Clock::now();
  std::optional<storage::StorageResult<records::DecisionSnapshot>> loaded =
      runtime::Runtime::driving_block_on() ? storage->load_decision_here(snapshot_id) : std::nullopt;
  if (!loaded) {
    auto load = storage->load_decision(snapshot_id);
    storage::StorageResult<records::DecisionSnapshot> awaited = co_await std::move(load);
    loaded.emplace(std::move(awaited));
  }
  if (!*loaded) co_return fail(load_failure(snapshot_id, loaded->error()));
  records::DecisionSnapshot& decision = **loaded;
  if (mode == ReplayMode::ValidationOnly) co_return loaded_result(std::move(decision), elapsed_ms(start));
  if (executor) {
    auto run = execute_again(std::move(executor), std::move(decision), mode, start);
    ReplayOutcome executed = co_await std::move(run);
    co_return executed;
  }
  // No executor: the recorded run stands for the replay. The time is taken
  // before the pause so the pause never shows in it.
  const double time = decision.execution_time_ms.value_or(elapsed_ms(start));
  co_await runtime::sleep_for(std::chrono::milliseconds(1));
  ReplayResult result = loaded_result(std::move(decision), time);
  if (!result.original_snapshot.outputs.empty()) result.replay_output = result.original_snapshot.outputs.front().value;
  co_return result;
}
#pragma GCC diagnostic pop

ReplayTask<ReplayResult> replay_with_policy_on(ReplayTask<ReplayResult> replay, ReplayPolicy policy) {
  ReplayOutcome replayed = co_await std::move(replay);
  if (!replayed) co_return replayed;
  replayed->policy_violations = check_policy(replayed->original_snapshot, policy);
  if (!replayed->policy_violations.empty()) replayed->status = ReplayStatus::Failed;
  co_return replayed;
}

ReplayTask<std::vector<PolicyViolation>> validate_on(std::shared_ptr<const DecisionSource> storage,
                                                     std::string snapshot_id, ReplayPolicy policy) {
  auto load = storage->load_decision(std::move(snapshot_id));
  storage::StorageResult<records::DecisionSnapshot> loaded = co_await std::move(load);
  if (!loaded) co_return fail(ReplayError::snapshot_not_found(loaded.error().display()));
  co_return check_policy(*loaded, policy);
}

runtime::Task<ReplayStats> stats_on(runtime::Task<std::vector<ReplayOutcome>> batch) {
  std::vector<ReplayOutcome> outcomes = co_await std::move(batch);
  co_return ReplayStats::from_outcomes(outcomes);
}

}  // namespace

ReplayTask<ReplayResult> ReplayEngine::replay(std::string snapshot_id, std::optional<ReplayMode> mode) const {
  return replay_on(storage_, executor_, std::move(snapshot_id), mode.value_or(default_mode_));
}

bool ReplayEngine::replay_here(const std::string& snapshot_id, ReplayMode mode,
                               std::vector<ReplayOutcome>& outcomes) const {
  if (mode != ReplayMode::ValidationOnly || !runtime::Runtime::driving_block_on()) return false;
  const Clock::time_point start = Clock::now();
  std::optional<storage::StorageResult<records::DecisionSnapshot>> loaded = storage_->load_decision_here(snapshot_id);
  if (!loaded) return false;
  if (!*loaded) {
    outcomes.emplace_back(fail(load_failure(snapshot_id, loaded->error())));
    return true;
  }
  // loaded_result()'s result, built in its place with the decision moved
  // once: a result is large, and each further move of it shows in a batch.
  outcomes.emplace_back(std::in_place, ReplayStatus::Success, true, elapsed_ms(start), std::nullopt,
                        std::move(**loaded));
  return true;
}

ReplayTask<ReplayResult> ReplayEngine::replay_with_policy(std::string snapshot_id, ReplayPolicy policy,
                                                          std::optional<ReplayMode> mode) const {
  return replay_with_policy_on(replay(std::move(snapshot_id), mode), std::move(policy));
}

ReplayTask<std::vector<PolicyViolation>> ReplayEngine::validate(std::string snapshot_id, ReplayPolicy policy) const {
  return validate_on(storage_, std::move(snapshot_id), std::move(policy));
}

runtime::Task<ReplayStats> ReplayEngine::get_replay_stats(std::vector<std::string> snapshot_ids) const {
  return stats_on(replay_batch(std::move(snapshot_ids), std::nullopt, 4));
}

}  // namespace quillmere::replay
