#include "replay/replay_stats.hpp"

#include "util/float_text.hpp"

namespace quillmere::replay {

ReplayStats ReplayStats::from_outcomes(const std::vector<ReplayOutcome>& outcomes) {
  ReplayStats stats;
  for (const ReplayOutcome& outcome : outcomes) {
    ++stats.total_replays;
    if (!outcome) {
      ++stats.failed_replays;
      continue;
    }
    ++stats.successful_replays;
    ++(outcome->outputs_match ? stats.exact_matches : stats.mismatches);
    stats.total_execution_time_ms += outcome->execution_time_ms;
  }
  if (stats.successful_replays > 0) {
    stats.average_execution_time_ms = stats.total_execution_time_ms / static_cast<double>(stats.successful_replays);
  }
  return stats;
}

double ReplayStats::success_rate() const {
  if (total_replays == 0) return 0.0;
  return static_cast<double>(successful_replays) / static_cast<double>(total_replays);
}

std::string ReplayStats::representation() const {
  return "ReplayStats(total=" + std::to_string(total_replays) +
         ", success_rate=" + fixed_float_text(success_rate() * 100.0, 1) + "%)";
}

}  // namespace quillmere::replay
