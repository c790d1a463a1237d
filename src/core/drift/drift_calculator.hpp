#pragma once
// Measures how well several outputs produced for the same input agree.
#include <span>
#include <string>

#include "drift/drift_metrics.hpp"

namespace quillmere::drift {

class DriftCalculator {
 public:
  static constexpr double kDefaultThreshold = 0.85;

  double similarity_threshold() const { return similarity_threshold_; }
  // Two outputs at least this similar agree. Clamped into [0, 1].
  DriftCalculator& with_similarity_threshold(double threshold);

  // Never fails. Costs one similarity per pair of outputs.
  DriftMetrics calculate_drift(std::span<const std::string> outputs) const;

  // DriftCalculator(similarity_threshold=0.85)
  std::string representation() const;

 private:
  double similarity_threshold_ = kDefaultThreshold;
};

}  // namespace quillmere::drift
