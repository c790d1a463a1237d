#pragma once
// What one replay hands back, and the modes and statuses it is described by.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "records/snapshot.hpp"
#include "replay/replay_error.hpp"
#include "util/result.hpp"

namespace quillmere::replay {

enum class ReplayMode { Strict, Tolerant, ValidationOnly };

// "strict", "tolerant", "validation_only".
std::string_view mode_name(ReplayMode mode);
// The inverse of mode_name(), exact and case-sensitive.
std::optional<ReplayMode> mode_from_name(std::string_view text);
// How closely an executor's outputs must agree with the recorded ones.
double comparison_threshold(ReplayMode mode);

// Only Success and Failed are ever produced; the others complete the set
// that callers may see in stored or foreign results.
enum class ReplayStatus { Pending, Running, Success, Failed, Partial };

std::string_view status_name(ReplayStatus status);

struct ReplayResult {
  ReplayStatus status = ReplayStatus::Success;
  bool outputs_match = true;
  double execution_time_ms = 0.0;
  std::optional<json::Value> replay_output;
  records::DecisionSnapshot original_snapshot;
  std::vector<PolicyViolation> policy_violations;  // filled only by a replay with a policy

  // ReplayResult(status='success', outputs_match=true)
  std::string representation() const;
};

using ReplayOutcome = Result<ReplayResult, ReplayError>;

}  // namespace quillmere::replay
