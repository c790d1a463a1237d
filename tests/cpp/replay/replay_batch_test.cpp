#include <chrono>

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
