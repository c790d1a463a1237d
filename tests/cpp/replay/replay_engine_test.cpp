#include <algorithm>
#include <chrono>
#include <future>

#include "replay_fixture.hpp"

namespace quillmere::replay::testing {
namespace {

using namespace std::chrono_literals;

struct ReplayEngineTest : ::testing::Test {
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  std::shared_ptr<ScriptedExecutor> executor = std::make_shared<ScriptedExecutor>();
  ReplayEngine plain{source};
  ReplayEngine executing{source, executor};
};

TEST_F(ReplayEngineTest, WithoutExecutorHandsBackRecordedOutputAndTime) {
  const auto stored = decision_with_output("yes");
  source->put("a", stored);
  for (auto mode : {std::optional(ReplayMode::Strict), std::optional(ReplayMode::Tolerant), std::optional<ReplayMode>()}) {
    auto started = std::chrono::steady_clock::now();
    ReplayOutcome result = run(plain.replay("a", mode));
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1ms);  // the replay pauses for a millisecond
    EXPECT_EQ(result->status, ReplayStatus::Success);
    EXPECT_TRUE(result->outputs_match);
    EXPECT_EQ(result->execution_time_ms, 12.5);
    EXPECT_EQ(result->replay_output, json::Value("yes"));
    EXPECT_EQ(result->original_snapshot, stored);
    EXPECT_TRUE(result->policy_violations.empty());
  }
}

TEST_F(ReplayEngineTest, WithoutRecordedTimeTheLoadIsTimedBeforeThePause) {
  source->put("fast", decision_with_output("yes", std::nullopt));
  source->put("slow", decision_with_output("yes", std::nullopt), 30ms);
  // Were the millisecond's pause timed too, every replay would show at least 1;
  // the fastest of a few shows 0 even on a loaded machine.
  double fastest = 1e9;
  for (int i = 0; i < 5; ++i) fastest = std::min(fastest, run(plain.replay("fast", ReplayMode::Strict))->execution_time_ms);
  EXPECT_EQ(fastest, 0.0);
  double slow = run(plain.replay("slow", ReplayMode::Strict))->execution_time_ms;
  EXPECT_GE(slow, 30.0);
  EXPECT_EQ(slow, static_cast<double>(static_cast<int64_t>(slow)));  // whole milliseconds
}

TEST_F(ReplayEngineTest, DecisionWithoutOutputsHasNoReplayOutput) {
  source->put("empty", records::DecisionSnapshot("f"));
  ReplayOutcome result = run(plain.replay("empty", std::nullopt));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, ReplayStatus::Success);
  EXPECT_FALSE(result->replay_output.has_value());
}

TEST_F(ReplayEngineTest, NullFirstOutputIsPresentAsNull) {
  source->put("null", decision_with_output(nullptr));
  ReplayOutcome result = run(plain.replay("null", std::nullopt));
  ASSERT_TRUE(result && result->replay_output);
  EXPECT_TRUE(result->replay_output->is_null());
}

TEST_F(ReplayEngineTest, ValidationOnlyNeitherExecutesNorCopiesOutput) {
  source->put("a", decision_with_output("yes"));
  ReplayOutcome result = run(executing.replay("a", ReplayMode::ValidationOnly));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, ReplayStatus::Success);
  EXPECT_TRUE(result->outputs_match);
  EXPECT_FALSE(result->replay_output.has_value());
  EXPECT_EQ(result->execution_time_ms, 0.0);  // the load's time, not the recorded 12.5
  EXPECT_TRUE(executor->calls.empty());
}

TEST_F(ReplayEngineTest, LoadFailureNamesTheIdAndTheStorageError) {
  ReplayOutcome result = run(plain.replay("missing", std::nullopt));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ReplayError::Kind::SnapshotNotFound);
  EXPECT_EQ(result.error().message,
            "Failed to load snapshot missing: " + StorageError::not_found("Snapshot missing").display());
}

TEST_F(ReplayEngineTest, ExecutorVerdictDecidesStatusAndThresholdFollowsMode) {
  executor->outputs = {records::Output("answer", "no", "string")};
  auto d = decision_with_output("yes");
  d.with_model_parameters(records::ModelParameters("gpt"));
  source->put("a", d);
  struct Case {
    ReplayMode mode;
    bool verdict;
    ReplayStatus status;
    double threshold;
  };
  for (Case c : {Case{ReplayMode::Strict, true, ReplayStatus::Success, 1.0},
                 Case{ReplayMode::Tolerant, false, ReplayStatus::Failed, 0.8}}) {
    executor->verdict = c.verdict;
    executor->calls.clear();
    executor->thresholds.clear();
    ReplayOutcome result = run(executing.replay("a", c.mode));
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->outputs_match, c.verdict);
    EXPECT_EQ(result->replay_output, records::outputs_to_json_array(executor->outputs));
    EXPECT_EQ(executor->calls, (std::vector<std::string>{"supports_model gpt", "execute", "compare"}));
    EXPECT_EQ(executor->thresholds, std::vector<double>{c.threshold});
  }
}

TEST_F(ReplayEngineTest, ExecutorIsNotAskedAboutModelWhenDecisionHasNone) {
  source->put("a", decision_with_output("yes"));
  ASSERT_TRUE(run(executing.replay("a", std::nullopt)));
  EXPECT_EQ(executor->calls, (std::vector<std::string>{"execute", "compare"}));
}

TEST_F(ReplayEngineTest, ExecutorRefusalsAndFailuresEndTheReplay) {
  auto d = decision_with_output("yes");
  d.with_model_parameters(records::ModelParameters("gpt"));
  source->put("a", d);
  executor->supports = false;
  ReplayOutcome refused = run(executing.replay("a", ReplayMode::Strict));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ReplayError::Kind::Execution);
  EXPECT_EQ(refused.error().message, "Executor 'scripted' does not support model 'gpt'");

  executor->supports = true;
  executor->failure = ReplayError::storage("backend gone");
  ReplayOutcome failed = run(executing.replay("a", ReplayMode::Strict));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ReplayError::Kind::Storage);
  EXPECT_EQ(failed.error().message, "backend gone");
}

TEST(ReplayFromSqlite, ReplaysWhatTheBackendSavedAndReportsMissingIds) {
  auto backend = std::make_shared<storage::SqliteBackend>(std::move(*storage::SqliteBackend::in_memory()));
  auto d = decision_with_output("yes");
  auto saved = test_runtime().block_on(backend->save_decision(d));
  ASSERT_TRUE(saved && *saved);
  ReplayEngine engine(std::make_shared<BackendSource>(backend));
  EXPECT_EQ(engine.default_mode(), ReplayMode::Tolerant);

  // From block_on the load runs in its blocking form on the calling thread;
  // from a task on a worker it goes through the backend's task: both alike.
  for (bool on_worker : {false, true}) {
    SCOPED_TRACE(on_worker ? "a task on a worker" : "block_on");
    auto replay = [&](std::string id) {
      if (!on_worker) return run(engine.replay(std::move(id), std::nullopt));
      std::promise<ReplayOutcome> outcome;
      test_runtime().spawn([](ReplayTask<ReplayResult> replaying, std::promise<ReplayOutcome>* out) -> runtime::Task<void> {
        ReplayOutcome replayed = co_await std::move(replaying);
        out->set_value(std::move(replayed));
      }(engine.replay(std::move(id), std::nullopt), &outcome));
      return outcome.get_future().get();
    };
    ReplayOutcome result = replay(**saved);
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_EQ(result->original_snapshot, d);
    EXPECT_EQ(result->replay_output, json::Value("yes"));

    ReplayOutcome missing = replay("nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "Failed to load snapshot nope: " + StorageError::not_found("Snapshot nope not found").display());
  }
}

TEST(ReplayNames, ModesAndStatusesReadBackByName) {
  for (auto mode : {ReplayMode::Strict, ReplayMode::Tolerant, ReplayMode::ValidationOnly}) {
    EXPECT_EQ(mode_from_name(mode_name(mode)), mode);
  }
  EXPECT_FALSE(mode_from_name("STRICT"));
  EXPECT_FALSE(mode_from_name("strict "));
  EXPECT_EQ(status_name(ReplayStatus::Partial), "partial");
  ReplayResult result;
  EXPECT_EQ(result.representation(), "ReplayResult(status='success', outputs_match=true)");
  result.status = ReplayStatus::Failed;
  result.outputs_match = false;
  EXPECT_EQ(result.representation(), "ReplayResult(status='failed', outputs_match=false)");
}

}  // namespace
}  // namespace quillmere::replay::testing
