#include "replay/replay_result.hpp"

namespace quillmere::replay {

std::string_view mode_name(ReplayMode mode) {
  switch (mode) {
    case ReplayMode::Strict: return "strict";
    case ReplayMode::Tolerant: return "tolerant";
    case ReplayMode::ValidationOnly: return "validation_only";
  }
  return "tolerant";
}

std::optional<ReplayMode> mode_from_name(std::string_view text) {
  for (ReplayMode mode : {ReplayMode::Strict, ReplayMode::Tolerant, ReplayMode::ValidationOnly}) {
    if (mode_name(mode) == text) return mode;
  }
  return std::nullopt;
}

double comparison_threshold(ReplayMode mode) {
  switch (mode) {
    case ReplayMode::Strict: return 1.0;
    case ReplayMode::Tolerant: return 0.8;
    case ReplayMode::ValidationOnly: return 0.0;
  }
  return 0.8;
}

std::string_view status_name(ReplayStatus status) {
  switch (status) {
    case ReplayStatus::Pending: return "pending";
    case ReplayStatus::Running: return "running";
    case ReplayStatus::Success: return "success";
    case ReplayStatus::Failed: return "failed";
    case ReplayStatus::Partial: return "partial";
  }
  return "pending";
}

std::string ReplayResult::representation() const {
  return "ReplayResult(status='" + std::string(status_name(status)) +
         "', outputs_match=" + (outputs_match ? "true" : "false") + ")";
}

}  // namespace quillmere::replay
