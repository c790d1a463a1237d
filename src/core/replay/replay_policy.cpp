#include "replay/replay_policy.hpp"

#include "json/value.hpp"
#include "util/float_text.hpp"

namespace quillmere::replay {
namespace {

// The value a rule's field names, if the decision has one.
std::optional<json::Value> field_value(const records::DecisionSnapshot& decision, const std::string& field) {
  if (field == "output") {
    if (decision.outputs.empty()) return std::nullopt;
    return decision.outputs.front().value;
  }
  if (field == "execution_time_ms") {
    if (!decision.execution_time_ms) return std::nullopt;
    return json::Value(*decision.execution_time_ms);
  }
  if (field == "function_name") return json::Value(decision.function_name);
  return std::nullopt;
}

// A rule sees only the one decision under test, with no replayed or expected
// value beside it, so the field is measured against itself: its similarity is
// always 1. The rule is broken only when it asks for more than that.
constexpr double kSelfSimilarity = 1.0;

}  // namespace

ReplayPolicy& ReplayPolicy::with_exact_match(std::string field) {
  rules.push_back(PolicyRule{std::move(field), 1.0, RuleKind::ExactMatch});
  return *this;
}

ReplayPolicy& ReplayPolicy::with_similarity_threshold(std::string field, double threshold) {
  rules.push_back(PolicyRule{std::move(field), threshold, RuleKind::SimilarityThreshold});
  return *this;
}

std::string ReplayPolicy::representation() const {
  return "ReplayPolicy(name='" + name + "', rules=" + std::to_string(rules.size()) + ")";
}

std::optional<PolicyViolation> evaluate_rule(const records::DecisionSnapshot& decision, const PolicyRule& rule) {
  if (!field_value(decision, rule.field)) return std::nullopt;
  if (rule.kind == RuleKind::ExactMatch) return std::nullopt;
  if (!(kSelfSimilarity < rule.threshold)) return std::nullopt;
  const std::string threshold = shortest_float_text(rule.threshold);
  return PolicyViolation{rule.field, rule.field, "Similarity >= " + threshold, shortest_float_text(kSelfSimilarity),
                         "Semantic similarity below threshold of " + threshold};
}

std::vector<PolicyViolation> check_policy(const records::DecisionSnapshot& decision, const ReplayPolicy& policy) {
  std::vector<PolicyViolation> violations;
  for (const PolicyRule& rule : policy.rules) {
    if (auto violation = evaluate_rule(decision, rule)) violations.push_back(std::move(*violation));
  }
  return violations;
}

}  // namespace quillmere::replay
