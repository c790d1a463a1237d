#pragma once
// What a drift calculation finds about a set of outputs for one input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::drift {

enum class ConsensusConfidence { High, Medium, Low, NoAgreement };

// "high", "medium", "low", "none".
std::string_view confidence_name(ConsensusConfidence confidence);

struct DriftMetrics {
  double consistency_score = 1.0;  // mean similarity over all pairs
  double agreement_rate = 1.0;     // share of outputs in the largest cluster
  double drift_score = 0.0;        // 1 - consistency_score
  std::optional<std::string> consensus_output;
  std::vector<std::size_t> outliers;  // indices into the outputs, ascending
  ConsensusConfidence consensus_confidence = ConsensusConfidence::NoAgreement;

  // "stable", "drifting" or "critical", by fixed bounds on the consistency.
  std::string_view status() const;
  // DriftMetrics(consistency_score=0.333, drift_score=0.667)
  std::string representation() const;
};

}  // namespace quillmere::drift
