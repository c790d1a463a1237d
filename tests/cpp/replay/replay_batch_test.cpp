#include <chrono>
#include <future>

#include "replay_fixture.hpp"

namespace quillmere::replay::testing {
namespace {

using namespace std::chrono_literals;

struct ReplayBatchTest : ::testing::Test {
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  ReplayEngine engine{source};
};

// Which ids gave a result, in outcome order; "!" for an error.
std::vector<std::string> functions_of(const std::vector<ReplayOutcome>& outcomes) {
  std::vector<std::string> out;
  for (const auto& o : outcomes) out.push_back(o ? o->original_snapshot.function_name : "!");
  return out;
}

records::DecisionSnapshot named(std::string name, double time_ms = 1.0) {
  records::DecisionSnapshot d(std::move(name));
  d.with_execution_time(time_ms);
  return d;
}

TEST_F(ReplayBatchTest, OutcomesFollowIdOrderWhateverFinishesFirst) {
  source->put("a", named("a"), 40ms);
  source->put("c", named("c"));
  auto outcomes = run(engine.replay_batch({"a", "b", "c", "a"}, std::nullopt, 4));
  EXPECT_EQ(functions_of(outcomes), (std::vector<std::string>{"a", "!", "c", "a"}));
  EXPECT_TRUE(outcomes[1].error().message.starts_with("Failed to load snapshot b: "));
  std::vector<std::string> starts;
  for (const auto& entry : source->log()) {
    if (entry.starts_with("start")) starts.push_back(entry);
  }
  EXPECT_EQ(starts, (std::vector<std::string>{"start a", "start b", "start c", "start a"}));
  EXPECT_GE(source->max_in_flight(), 2);  // the slow first a was still loading
}

TEST_F(ReplayBatchTest, OnePermitRunsReplaysOneAfterAnother) {
  source->put("a", named("a"), 20ms);
  source->put("b", named("b"));
  source->put("c", named("c"), 5ms);
  run(engine.replay_batch({"a", "b", "c"}, std::nullopt, 1));
  EXPECT_EQ(source->log(), (std::vector<std::string>{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

TEST_F(ReplayBatchTest, PermitsBoundTheReplaysInProgress) {
  for (const char* id : {"a", "b", "c", "d", "e"}) source->put(id, named(id), 10ms);
  auto outcomes = run(engine.replay_batch({"a", "b", "c", "d", "e"}, std::nullopt, 2));
  EXPECT_EQ(outcomes.size(), 5u);
  EXPECT_EQ(source->max_in_flight(), 2);
}

TEST_F(ReplayBatchTest, NoPermitsStillFinishesOneAtATime) {
  source->put("a", named("a"));
  source->put("b", named("b"));
  auto outcomes = run(engine.replay_batch({"a", "b"}, std::nullopt, 0));
  EXPECT_EQ(functions_of(outcomes), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(source->max_in_flight(), 1);
}

TEST_F(ReplayBatchTest, ModeAppliesToEveryReplay) {
  source->put("a", named("a", 10.0));
  auto outcomes = run(engine.replay_batch({"a", "a"}, ReplayMode::ValidationOnly, 4));
  for (const auto& o : outcomes) {
    ASSERT_TRUE(o);
    EXPECT_EQ(o->execution_time_ms, 0.0);  // timed load, not the recorded 10
  }
}

// A batch from block_on over a source that loads on the calling thread runs
// its replays there one after another; from a worker the same batch loads
// through tasks. Either way: id order, errors in place, a replay that throws
// leaves its place without an outcome, and the permits bound what runs.
TEST_F(ReplayBatchTest, LoadsOnTheCallingThreadKeepOrderErrorsAndPermits) {
  source->has_here_form = true;
  source->broken_id = "x";
  for (const char* id : {"a", "c", "x"}) source->put(id, named(id));
  const std::vector<std::string> ids{"a", "b", "x", "c", "a"};
  const std::vector<std::string> expected_log{"start a", "end a", "start b", "end b", "start x",
                                              "end x",   "start c", "end c", "start a", "end a"};
  auto check = [&](const std::vector<ReplayOutcome>& outcomes) {
    EXPECT_EQ(functions_of(outcomes), (std::vector<std::string>{"a", "!", "!", "c", "a"}));
    EXPECT_EQ(outcomes[1].error().message, "Failed to load snapshot b: " +
                                               StorageError::not_found("Snapshot b").display());
    EXPECT_EQ(outcomes[2].error().kind, ReplayError::Kind::Execution);
    EXPECT_EQ(outcomes[2].error().message, "replay ended without an outcome");
    for (const auto& o : outcomes) {
      if (o) EXPECT_EQ(o->execution_time_ms, 0.0);
    }
  };
  for (std::size_t permits : {0u, 1u, 4u}) {
    SCOPED_TRACE(permits);
    const int loads_before = source->here_loads();
    auto outcomes = run(engine.replay_batch(ids, ReplayMode::ValidationOnly, permits));
    check(outcomes);
    EXPECT_EQ(source->here_loads() - loads_before, 5);
    EXPECT_EQ(source->max_in_flight(), 1);
  }
  const std::vector<std::string> log = source->log();
  ASSERT_EQ(log.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 10), expected_log);

  // From a worker the here form is never asked; "x" loads through its task.
  auto worker_source = std::make_shared<ScriptedSource>();
  for (const char* id : {"a", "c"}) worker_source->put(id, named(id), 5ms);
  ReplayEngine worker_engine{worker_source};
  std::promise<std::vector<ReplayOutcome>> done;
  test_runtime().spawn([](runtime::Task<std::vector<ReplayOutcome>> batch,
                          std::promise<std::vector<ReplayOutcome>>* out) -> runtime::Task<void> {
    std::vector<ReplayOutcome> outcomes = co_await std::move(batch);
    out->set_value(std::move(outcomes));
  }(worker_engine.replay_batch({"a", "b", "c", "a"}, ReplayMode::ValidationOnly, 2), &done));
  EXPECT_EQ(functions_of(done.get_future().get()), (std::vector<std::string>{"a", "!", "c", "a"}));
  EXPECT_EQ(worker_source->max_in_flight(), 2);
}

TEST_F(ReplayBatchTest, AnIdTheSourceCannotLoadHereGoesThroughItsTaskInTurn) {
  source->has_here_form = true;
  source->task_only_id = "b";
  source->put("a", named("a"));
  source->put("b", named("b"), 5ms);
  source->put("c", named("c"));
  auto outcomes = run(engine.replay_batch({"a", "b", "c"}, ReplayMode::ValidationOnly, 4));
  EXPECT_EQ(functions_of(outcomes), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(source->here_loads(), 2);
  EXPECT_EQ(source->log(), (std::vector<std::string>{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

// In the default mode every replay pauses after its load; the outcomes still
// come in id order.
TEST_F(ReplayBatchTest, DefaultModeLoadsThroughTheHereFormInIdOrder) {
  source->has_here_form = true;
  for (const char* id : {"a", "b", "c"}) source->put(id, named(id));
  auto outcomes = run(engine.replay_batch({"a", "b", "c"}, std::nullopt, 3));
  EXPECT_EQ(functions_of(outcomes), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(source->here_loads(), 3);
  EXPECT_EQ(source->log(), (std::vector<std::string>{"start a", "end a", "start b", "end b", "start c", "end c"}));
}

TEST_F(ReplayBatchTest, EmptyBatchGivesNothingAndZeroStats) {
  EXPECT_TRUE(run(engine.replay_batch({}, std::nullopt, 4)).empty());
  ReplayStats stats = run(engine.get_replay_stats({}));
  EXPECT_EQ(stats.total_replays, 0u);
  EXPECT_EQ(stats.average_execution_time_ms, 0.0);
  EXPECT_EQ(stats.success_rate(), 0.0);
  EXPECT_EQ(stats.representation(), "ReplayStats(total=0, success_rate=0.0%)");
}

TEST_F(ReplayBatchTest, StatsCountResultsErrorsAndTimes) {
  source->put("a", named("a", 10.0));
  source->put("c", named("c", 20.0));
  ReplayStats stats = run(engine.get_replay_stats({"a", "b", "c"}));
  EXPECT_EQ(stats.total_replays, 3u);
  EXPECT_EQ(stats.successful_replays, 2u);
  EXPECT_EQ(stats.failed_replays, 1u);
  EXPECT_EQ(stats.exact_matches, 2u);
  EXPECT_EQ(stats.mismatches, 0u);
  EXPECT_EQ(stats.total_execution_time_ms, 30.0);
  EXPECT_EQ(stats.average_execution_time_ms, 15.0);
  EXPECT_DOUBLE_EQ(stats.success_rate(), 2.0 / 3.0);
  EXPECT_EQ(stats.representation(), "ReplayStats(total=3, success_rate=66.7%)");
}

TEST(ReplayStatsFold, FailedStatusStillCountsAsAResult) {
  ReplayResult mismatch;
  mismatch.status = ReplayStatus::Failed;
  mismatch.outputs_match = false;
  mismatch.execution_time_ms = 4.0;
  std::vector<ReplayOutcome> outcomes{mismatch, fail(ReplayError::execution("x"))};
  ReplayStats stats = ReplayStats::from_outcomes(outcomes);
  EXPECT_EQ(stats.successful_replays, 1u);
  EXPECT_EQ(stats.mismatches, 1u);
  EXPECT_EQ(stats.exact_matches, 0u);
  EXPECT_EQ(stats.failed_replays, 1u);
  EXPECT_EQ(stats.average_execution_time_ms, 4.0);
}

}  // namespace
}  // namespace quillmere::replay::testing
