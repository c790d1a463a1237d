#include "records/parts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmere::records {
namespace {

TEST(Scorecard, CompositeScoreIsTheWeightedMeanOfTheMetrics) {
  struct Case {
    Map<double> metrics, weights;
    double expected;
  };
  const Case cases[] = {
      {{}, {}, 0.0},
      {{{"a", 1.0}, {"b", 3.0}}, {}, 2.0},                         // no weights: plain mean
      {{{"a", 1.0}, {"b", 3.0}}, {{"a", 3.0}}, 1.5},               // b weighs 1.0
      {{{"a", 0.8}, {"b", 0.2}}, {{"a", 2.0}, {"b", 1.0}}, 0.6},
      {{{"a", 0.5}}, {{"a", 0.0}}, 0.0},                           // zero weight sum
      {{{"a", 0.5}, {"b", 0.7}}, {{"a", 1.0}, {"b", -1.0}}, 0.0},
      {{{"a", 1.0}}, {{"a", 1.0}, {"unused", 100.0}}, 1.0},        // weights without a metric are ignored
  };
  for (const Case& c : cases) {
    Scorecard card;
    card.metrics = c.metrics;
    card.weights = c.weights;
    EXPECT_NEAR(card.composite_score(), c.expected, 1e-12);
  }
}

TEST(Scorecard, AddScoreReplacesAnEarlierEntry) {
  Scorecard card;
  card.add_score("a", 0.5, 3.0);
  card.add_score("a", 0.9, 1.0);
  EXPECT_EQ(card.metrics.size(), 1u);
  EXPECT_EQ(card.weights.at("a"), 1.0);
  EXPECT_DOUBLE_EQ(card.composite_score(), 0.9);
}

TEST(Output, ConfidenceIsClampedAndNanKept) {
  Output output("o", json::Value(1), "int");
  EXPECT_FALSE(output.confidence.has_value());
  const std::pair<double, double> cases[] = {{-0.5, 0.0}, {1.7, 1.0}, {0.25, 0.25}, {-0.0, -0.0}};
  for (auto [given, stored] : cases) {
    output.with_confidence(given);
    EXPECT_EQ(*output.confidence, stored);
  }
  output.with_confidence(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(*output.confidence));
  EXPECT_TRUE(output.to_json_value().as_object().at("confidence").is_null());
}

TEST(Parts, NewRecordsHoldTheirDefaults) {
  HardwareMetadata hardware("gpu", "a100");
  EXPECT_EQ(hardware.provider, "unknown");
  EXPECT_EQ(hardware.vram_gb, 0.0f);
  EXPECT_EQ(hardware.compute_units, 0u);
  EXPECT_EQ(Input("x", json::Value(nullptr), "t").schema_version, "1.0");
  EXPECT_EQ(Output("x", json::Value(nullptr), "t").schema_version, "1.0");

  AgentMetadata agent("a", "r");
  ToolCallMetadata call("t", "n", "{}");
  agent.add_tool_call(call);
  agent.add_tool_call(call);
  EXPECT_EQ(agent.tool_calls.size(), 2u);  // equal calls are both kept, in order
}

}  // namespace
}  // namespace quillmere::records
