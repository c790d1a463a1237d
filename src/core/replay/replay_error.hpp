#pragma once
// The error of a replay and the broken rules of a replay policy. A tagged
// value with a payload text (or the violations) and a fixed display text per
// kind; only the Python layer turns it into an exception.
#include <string>
#include <vector>

namespace quillmere {

// One broken rule of a replay policy.
struct PolicyViolation {
  std::string rule_name;
  std::string field;
  std::string expected;
  std::string actual;
  std::string message;
  bool operator==(const PolicyViolation&) const = default;
};

struct ReplayError {
  enum class Kind { SnapshotNotFound, Storage, Execution, PolicyViolations };
  Kind kind;
  std::string message;                      // all kinds but PolicyViolations
  std::vector<PolicyViolation> violations;  // PolicyViolations only

  static ReplayError snapshot_not_found(std::string m) { return {Kind::SnapshotNotFound, std::move(m), {}}; }
  static ReplayError storage(std::string m) { return {Kind::Storage, std::move(m), {}}; }
  static ReplayError execution(std::string m) { return {Kind::Execution, std::move(m), {}}; }
  static ReplayError policy_violations(std::vector<PolicyViolation> v) {
    return {Kind::PolicyViolations, {}, std::move(v)};
  }

  std::string display() const;
};

// The debug form of a violation list: [PolicyViolation { rule_name: "..", ... }, ...]
std::string debug_violation_list(const std::vector<PolicyViolation>& violations);

}  // namespace quillmere
