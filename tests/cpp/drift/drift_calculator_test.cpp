#include "drift/drift_calculator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace quillmere::drift {
namespace {

using Outputs = std::vector<std::string>;

DriftMetrics drift_of(const Outputs& outputs, double threshold = DriftCalculator::kDefaultThreshold) {
  DriftCalculator calculator;
  calculator.with_similarity_threshold(threshold);
  return calculator.calculate_drift(outputs);
}

TEST(DriftCalculator, NoOutputsAndOneOutput) {
  const DriftMetrics none = drift_of({});
  EXPECT_EQ(none.consistency_score, 1.0);
  EXPECT_EQ(none.agreement_rate, 1.0);
  EXPECT_EQ(none.drift_score, 0.0);
  EXPECT_EQ(none.consensus_output, std::nullopt);
  EXPECT_TRUE(none.outliers.empty());
  EXPECT_EQ(none.consensus_confidence, ConsensusConfidence::NoAgreement);

  const DriftMetrics one = drift_of({"only"});
  EXPECT_EQ(one.consistency_score, 1.0);
  EXPECT_EQ(one.consensus_output, "only");
  EXPECT_EQ(one.consensus_confidence, ConsensusConfidence::High);
  EXPECT_TRUE(one.outliers.empty());
}

TEST(DriftCalculator, MajorityConsensusAndOutlier) {
  const DriftMetrics m = drift_of({"A", "A", "B"});
  EXPECT_DOUBLE_EQ(m.consistency_score, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(m.drift_score, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(m.agreement_rate, 2.0 / 3.0);
  EXPECT_EQ(m.consensus_confidence, ConsensusConfidence::Medium);
  EXPECT_EQ(m.consensus_output, "A");
  EXPECT_EQ(m.outliers, std::vector<std::size_t>{2});
}

TEST(DriftCalculator, WithoutMajorityTheMostSimilarOnAverageWins) {
  // No strict majority with two different outputs; equal means, first wins.
  EXPECT_EQ(drift_of({"x", "y"}).consensus_output, "x");
  // 'abcd' is close to both others, which are far from each other.
  const DriftMetrics m = drift_of({"abxx", "abcd", "yycd"});
  EXPECT_EQ(m.consensus_output, "abcd");
  // A text held by half the outputs is not a majority: 'aaab' ties with
  // 'aaaa' on the mean (3.25 / 4 each) and comes first.
  EXPECT_EQ(drift_of({"aaab", "aaaa", "aabb", "aaaa"}).consensus_output, "aaab");
}

TEST(DriftCalculator, ConfidenceFollowsTheAgreementRate) {
  const struct {
    Outputs outputs;
    ConsensusConfidence confidence;
  } cases[] = {
      {{"a", "a", "a", "a", "a"}, ConsensusConfidence::High},
      {{"a", "a", "a", "a", "b"}, ConsensusConfidence::Medium},  // 0.8 is not above 0.8
      {{"a", "a", "b", "c"}, ConsensusConfidence::Medium},       // 0.5
      {{"a", "b", "c"}, ConsensusConfidence::Low},
  };
  for (const auto& c : cases) EXPECT_EQ(drift_of(c.outputs).consensus_confidence, c.confidence);
}

TEST(DriftCalculator, ClustersCompareWithTheirFirstMember) {
  // 'aaab' (0.75 to 'aaaa') joins the cluster that 'aaaa' opened; 'aabb' is
  // 0.75 from 'aaab' but only 0.5 from the first member, so it opens its own.
  const DriftMetrics m = drift_of({"aaaa", "aaab", "aabb"}, 0.7);
  EXPECT_DOUBLE_EQ(m.agreement_rate, 2.0 / 3.0);
}

TEST(DriftCalculator, OutliersAreBelowSevenTenthsOfTheThreshold) {
  // Consensus '100' (majority); similarity to it: '60' gives 1 - 40/80 = 0.5,
  // '79' gives 1 - 21/89.5 = 0.765...
  const DriftMetrics m = drift_of({"100", "60", "100", "79", "100"}, 0.85);
  EXPECT_EQ(m.consensus_output, "100");
  EXPECT_EQ(m.outliers, std::vector<std::size_t>{1});
  // A threshold of 0 makes nothing an outlier and everything one cluster.
  const DriftMetrics loose = drift_of({"abc", "xyz", "123"}, 0.0);
  EXPECT_TRUE(loose.outliers.empty());
  EXPECT_EQ(loose.agreement_rate, 1.0);
}

TEST(DriftCalculator, OutlierBoundIsStrict) {
  // 10 characters against a consensus of 10: 4 edits leave 0.6, 5 leave 0.5;
  // with threshold 0.85 the bound is 0.595.
  const DriftMetrics m = drift_of({"aaaaaaaaaa", "aaaaaaaaaa", "aaaaaabbbb", "aaaaabbbbb", "aaaaaaaaaa"});
  EXPECT_EQ(m.outliers, std::vector<std::size_t>{3});
}

TEST(DriftCalculator, ThresholdIsClamped) {
  DriftCalculator calculator;
  EXPECT_EQ(calculator.similarity_threshold(), 0.85);
  EXPECT_EQ(calculator.with_similarity_threshold(1.5).similarity_threshold(), 1.0);
  EXPECT_EQ(calculator.with_similarity_threshold(-2).similarity_threshold(), 0.0);
  EXPECT_EQ(calculator.with_similarity_threshold(0.25).similarity_threshold(), 0.25);
}

TEST(DriftMetrics, StatusNamesAndTexts) {
  DriftMetrics m;
  const std::pair<double, std::string_view> statuses[] = {
      {1.0, "stable"}, {0.85, "stable"}, {0.8499, "drifting"}, {0.5, "drifting"},
      {0.4999, "critical"}, {std::numeric_limits<double>::quiet_NaN(), "critical"},
  };
  for (auto [score, status] : statuses) {
    m.consistency_score = score;
    EXPECT_EQ(m.status(), status) << score;
  }
  EXPECT_EQ(confidence_name(ConsensusConfidence::High), "high");
  EXPECT_EQ(confidence_name(ConsensusConfidence::Medium), "medium");
  EXPECT_EQ(confidence_name(ConsensusConfidence::Low), "low");
  EXPECT_EQ(confidence_name(ConsensusConfidence::NoAgreement), "none");

  m.consistency_score = 1.0 / 3.0;
  m.drift_score = 2.0 / 3.0;
  EXPECT_EQ(m.representation(), "DriftMetrics(consistency_score=0.333, drift_score=0.667)");
  DriftCalculator calculator;
  EXPECT_EQ(calculator.representation(), "DriftCalculator(similarity_threshold=0.85)");
  EXPECT_EQ(calculator.with_similarity_threshold(1).representation(), "DriftCalculator(similarity_threshold=1)");
  EXPECT_EQ(calculator.with_similarity_threshold(0).representation(), "DriftCalculator(similarity_threshold=0)");
}

}  // namespace
}  // namespace quillmere::drift
