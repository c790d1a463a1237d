#include "replay/replay_error.hpp"

#include "util/debug_text.hpp"

namespace quillmere {

std::string debug_violation_list(const std::vector<PolicyViolation>& violations) {
  std::string out = "[";
  for (size_t i = 0; i < violations.size(); ++i) {
    const PolicyViolation& v = violations[i];
    if (i) out += ", ";
    out += "PolicyViolation { rule_name: ";
    append_debug_quoted(out, v.rule_name);
    out += ", field: ";
    append_debug_quoted(out, v.field);
    out += ", expected: ";
    append_debug_quoted(out, v.expected);
    out += ", actual: ";
    append_debug_quoted(out, v.actual);
    out += ", message: ";
    append_debug_quoted(out, v.message);
    out += " }";
  }
  out += "]";
  return out;
}

std::string ReplayError::display() const {
  switch (kind) {
    case Kind::SnapshotNotFound: return "Snapshot not found: " + message;
    case Kind::Storage: return "Storage error: " + message;
    case Kind::Execution: return "Execution error: " + message;
    case Kind::PolicyViolations: return "Policy violations: " + debug_violation_list(violations);
  }
  return message;
}

}  // namespace quillmere
