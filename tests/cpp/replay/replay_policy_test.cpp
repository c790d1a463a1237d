#include <cmath>

#include "replay_fixture.hpp"

namespace quillmere::replay::testing {
namespace {

PolicyViolation similarity_violation(const std::string& field, const std::string& threshold) {
  return {field, field, "Similarity >= " + threshold, "1", "Semantic similarity below threshold of " + threshold};
}

TEST(ReplayPolicy, BuildersAppendRulesInOrder) {
  ReplayPolicy policy("p");
  policy.with_exact_match("output").with_similarity_threshold("output", -3.0);
  EXPECT_EQ(policy.rules, (std::vector<PolicyRule>{{"output", 1.0, RuleKind::ExactMatch},
                                                   {"output", -3.0, RuleKind::SimilarityThreshold}}));
  EXPECT_EQ(policy.representation(), "ReplayPolicy(name='p', rules=2)");
  EXPECT_EQ(ReplayPolicy("it's").representation(), "ReplayPolicy(name='it's', rules=0)");
}

// A field is measured against itself (similarity 1), so only a threshold
// above 1 is broken, and only when the decision has the field at all.
TEST(ReplayPolicy, EvaluatesEachRuleAgainstTheDecisionAlone) {
  auto full = decision_with_output("yes");
  records::DecisionSnapshot bare("");  // no outputs, no time, empty function name
  struct Case {
    const char* label;
    const records::DecisionSnapshot& decision;
    PolicyRule rule;
    std::optional<PolicyViolation> expected;
  };
  const Case cases[] = {
      {"exact match never breaks", full, {"output", 1.0, RuleKind::ExactMatch}, std::nullopt},
      {"reachable threshold", full, {"output", 1.0, RuleKind::SimilarityThreshold}, std::nullopt},
      {"low threshold", full, {"execution_time_ms", 0.25, RuleKind::SimilarityThreshold}, std::nullopt},
      {"NaN threshold", full, {"output", std::nan(""), RuleKind::SimilarityThreshold}, std::nullopt},
      {"above one on output", full, {"output", 1.5, RuleKind::SimilarityThreshold},
       similarity_violation("output", "1.5")},
      {"above one on time", full, {"execution_time_ms", 2.0, RuleKind::SimilarityThreshold},
       similarity_violation("execution_time_ms", "2")},
      {"infinite threshold", full, {"function_name", INFINITY, RuleKind::SimilarityThreshold},
       similarity_violation("function_name", "inf")},
      {"empty function name is still a value", bare, {"function_name", 1.5, RuleKind::SimilarityThreshold},
       similarity_violation("function_name", "1.5")},
      {"no outputs", bare, {"output", 1.5, RuleKind::SimilarityThreshold}, std::nullopt},
      {"no recorded time", bare, {"execution_time_ms", 1.5, RuleKind::SimilarityThreshold}, std::nullopt},
      {"field name in other case", full, {"Output", 1.5, RuleKind::SimilarityThreshold}, std::nullopt},
      {"unknown field", full, {"latency", 1.5, RuleKind::SimilarityThreshold}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(evaluate_rule(c.decision, c.rule), c.expected) << c.label;
}

TEST(ReplayPolicy, CheckCollectsViolationsInRuleOrder) {
  ReplayPolicy policy("p");
  policy.with_similarity_threshold("function_name", 3.0).with_exact_match("output").with_similarity_threshold("output", 2.0);
  EXPECT_EQ(check_policy(decision_with_output("yes"), policy),
            (std::vector<PolicyViolation>{similarity_violation("function_name", "3"), similarity_violation("output", "2")}));
  EXPECT_TRUE(check_policy(decision_with_output("yes"), ReplayPolicy("empty")).empty());
}

struct PolicyEngineTest : ::testing::Test {
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  ReplayEngine engine{source};
  void SetUp() override { source->put("a", decision_with_output("yes")); }
};

TEST_F(PolicyEngineTest, ReplayWithPolicyFailsOnViolationsAndKeepsTheRest) {
  ReplayPolicy breaking("p");
  breaking.with_similarity_threshold("output", 2.0);
  ReplayOutcome result = run(engine.replay_with_policy("a", breaking, std::nullopt));
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->status, ReplayStatus::Failed);
  EXPECT_TRUE(result->outputs_match);
  EXPECT_EQ(result->replay_output, json::Value("yes"));
  EXPECT_EQ(result->policy_violations, std::vector<PolicyViolation>{similarity_violation("output", "2")});

  ReplayOutcome clean = run(engine.replay_with_policy("a", ReplayPolicy("none"), std::nullopt));
  ASSERT_TRUE(clean);
  EXPECT_EQ(clean->status, ReplayStatus::Success);
  EXPECT_TRUE(clean->policy_violations.empty());
}

TEST_F(PolicyEngineTest, ValidateLoadsWithoutReplayingAndReportsBareStorageError) {
  ReplayPolicy policy("p");
  policy.with_similarity_threshold("output", 2.0);
  auto violations = run(engine.validate("a", policy));
  ASSERT_TRUE(violations);
  EXPECT_EQ(*violations, std::vector<PolicyViolation>{similarity_violation("output", "2")});

  auto missing = run(engine.validate("gone", policy));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ReplayError::Kind::SnapshotNotFound);
  EXPECT_EQ(missing.error().message, StorageError::not_found("Snapshot gone").display());

  ReplayOutcome replayed = run(engine.replay_with_policy("gone", policy, std::nullopt));
  ASSERT_FALSE(replayed);
  EXPECT_TRUE(replayed.error().message.starts_with("Failed to load snapshot gone: "));
}

}  // namespace
}  // namespace quillmere::replay::testing
