#pragma once
// A named list of rules that a recorded decision is held against. Broken
// rules are reported as PolicyViolation values, never as errors.
#include <optional>
#include <string>
#include <vector>

#include "records/snapshot.hpp"
#include "replay/replay_error.hpp"

namespace quillmere::replay {

enum class RuleKind { ExactMatch, SimilarityThreshold };

struct PolicyRule {
  // "output", "execution_time_ms" and "function_name" are judged; any other
  // field is kept but never yields a violation.
  std::string field;
  double threshold = 1.0;  // kept as given: no range check
  RuleKind kind = RuleKind::ExactMatch;

  bool operator==(const PolicyRule&) const = default;
};

struct ReplayPolicy {
  std::string name;
  std::vector<PolicyRule> rules;  // in the order they were added

  explicit ReplayPolicy(std::string name) : name(std::move(name)) {}

  ReplayPolicy& with_exact_match(std::string field);
  ReplayPolicy& with_similarity_threshold(std::string field, double threshold);

  // ReplayPolicy(name='p', rules=2), the name as given.
  std::string representation() const;
};

// One rule against one decision.
std::optional<PolicyViolation> evaluate_rule(const records::DecisionSnapshot& decision, const PolicyRule& rule);

// Every violation of the policy's rules, in rule order.
std::vector<PolicyViolation> check_policy(const records::DecisionSnapshot& decision, const ReplayPolicy& policy);

}  // namespace quillmere::replay
