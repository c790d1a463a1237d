#pragma once
// The outcomes of a batch replay summed up.
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_result.hpp"

namespace quillmere::replay {

struct ReplayStats {
  uint64_t total_replays = 0;
  uint64_t successful_replays = 0;  // gave a result, whatever its status
  uint64_t failed_replays = 0;      // gave an error
  uint64_t exact_matches = 0;
  uint64_t mismatches = 0;
  double total_execution_time_ms = 0.0;
  double average_execution_time_ms = 0.0;  // over the results; 0 without any

  static ReplayStats from_outcomes(const std::vector<ReplayOutcome>& outcomes);

  // successful / total, 0 for an empty batch.
  double success_rate() const;
  // ReplayStats(total=3, success_rate=66.7%)
  std::string representation() const;
};

}  // namespace quillmere::replay
