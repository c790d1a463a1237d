#include "drift/drift_metrics.hpp"

#include "util/float_text.hpp"

namespace quillmere::drift {

std::string_view confidence_name(ConsensusConfidence confidence) {
  switch (confidence) {
    case ConsensusConfidence::High: return "high";
    case ConsensusConfidence::Medium: return "medium";
    case ConsensusConfidence::Low: return "low";
    case ConsensusConfidence::NoAgreement: break;
  }
  return "none";
}

std::string_view DriftMetrics::status() const {
  if (consistency_score >= 0.85) return "stable";
  if (consistency_score >= 0.5) return "drifting";
  return "critical";  // NaN included
}

std::string DriftMetrics::representation() const {
  return "DriftMetrics(consistency_score=" + fixed_float_text(consistency_score, 3) +
         ", drift_score=" + fixed_float_text(drift_score, 3) + ")";
}

}  // namespace quillmere::drift
