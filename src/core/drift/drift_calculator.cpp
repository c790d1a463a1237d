#include "drift/drift_calculator.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drift/pair_table.hpp"
#include "drift/similarity.hpp"
#include "util/float_text.hpp"

namespace quillmere::drift {
namespace {

// Each output goes into the first cluster whose first member it is similar
// enough to, else opens one; gives the size of the largest.
std::size_t largest_cluster(const PairTable& table, std::size_t n, double threshold) {
  std::vector<std::size_t> firsts;
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < n; ++i) {
    auto joined = std::find_if(firsts.begin(), firsts.end(),
                               [&](std::size_t first) { return table.get(first, i) >= threshold; });
    if (joined == firsts.end()) {
      firsts.push_back(i);
      sizes.push_back(1);
    } else {
      ++sizes[static_cast<std::size_t>(joined - firsts.begin())];
    }
  }
  return *std::max_element(sizes.begin(), sizes.end());
}

// A text held by a strict majority, else the output most similar on average
// to all of them (the first of equals).
std::size_t consensus_index(std::span<const std::string> outputs, const std::vector<double>& similarity_sums) {
  const std::size_t n = outputs.size();
  std::unordered_map<std::string_view, std::size_t> counts;
  for (const std::string& output : outputs) ++counts[output];
  for (std::size_t i = 0; i < n; ++i) {
    if (counts[outputs[i]] > n / 2) return i;
  }
  std::size_t best = 0;
  double best_mean = similarity_sums[0] / static_cast<double>(n);
  for (std::size_t i = 1; i < n; ++i) {
    const double mean = similarity_sums[i] / static_cast<double>(n);
    if (mean > best_mean) {
      best = i;
      best_mean = mean;
    }
  }
  return best;
}

ConsensusConfidence confidence_of(double agreement_rate) {
  if (agreement_rate > 0.8) return ConsensusConfidence::High;
  if (agreement_rate >= 0.5) return ConsensusConfidence::Medium;
  if (agreement_rate > 0) return ConsensusConfidence::Low;
  return ConsensusConfidence::NoAgreement;
}

}  // namespace

DriftCalculator& DriftCalculator::with_similarity_threshold(double threshold) {
  similarity_threshold_ = std::clamp(threshold, 0.0, 1.0);
  return *this;
}

DriftMetrics DriftCalculator::calculate_drift(std::span<const std::string> outputs) const {
  const std::size_t n = outputs.size();
  DriftMetrics metrics;
  if (n == 0) return metrics;
  if (n == 1) {
    metrics.consensus_output = outputs[0];
    metrics.consensus_confidence = ConsensusConfidence::High;
    return metrics;
  }

  std::vector<ComparableText> texts;
  texts.reserve(n);
  for (const std::string& output : outputs) texts.emplace_back(output);

  // Pairs in order (i ascending, then j), so that the total and each output's
  // sum over all outputs (itself included) add up in index order.
  PairTable table(n);
  double total = 0;
  std::vector<double> sums(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    sums[i] += 1.0;
    for (std::size_t j = i + 1; j < n; ++j) {
      const double s = similarity(texts[i], texts[j]);
      table.set(i, j, s);
      total += s;
      sums[i] += s;
      sums[j] += s;
    }
  }
  metrics.consistency_score = total / static_cast<double>(n * (n - 1) / 2);
  metrics.drift_score = 1.0 - metrics.consistency_score;
  metrics.agreement_rate =
      static_cast<double>(largest_cluster(table, n, similarity_threshold_)) / static_cast<double>(n);

  const std::size_t consensus = consensus_index(outputs, sums);
  metrics.consensus_output = outputs[consensus];
  metrics.consensus_confidence = confidence_of(metrics.agreement_rate);
  const double outlier_below = similarity_threshold_ * 0.7;
  for (std::size_t i = 0; i < n; ++i) {
    if (table.get(i, consensus) < outlier_below) metrics.outliers.push_back(i);
  }
  return metrics;
}

std::string DriftCalculator::representation() const {
  return "DriftCalculator(similarity_threshold=" + shortest_float_text(similarity_threshold_) + ")";
}

}  // namespace quillmere::drift
