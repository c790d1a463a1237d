#include "cost/cost_calculator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quillmere::cost {
namespace {

std::vector<std::string> sorted_names(const std::vector<ModelPricing>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.model_name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(EstimateCost, PricesInputAndOutputPerThousandTokens) {
  auto estimate = CostCalculator().estimate_cost("gpt-4", 1000, 500);
  ASSERT_TRUE(estimate);
  EXPECT_EQ(estimate->model_name, "gpt-4");
  EXPECT_EQ(estimate->currency, "USD");
  EXPECT_EQ(estimate->input_tokens, 1000u);
  EXPECT_EQ(estimate->output_tokens, 500u);
  EXPECT_DOUBLE_EQ(estimate->input_cost, 0.03);
  EXPECT_DOUBLE_EQ(estimate->output_cost, 0.03);
  EXPECT_DOUBLE_EQ(estimate->total_cost, 0.06);
  EXPECT_DOUBLE_EQ(estimate->cost_per_token(), 0.06 / 1500);
}

TEST(EstimateCost, CostPerTokenOfNoTokensIsZero) { EXPECT_EQ(CostEstimate{}.cost_per_token(), 0.0); }

struct TokenCase {
  const char* model;
  uint64_t input;
  uint64_t output;
  bool accepted;
};

TEST(EstimateCost, TokenLimits) {
  constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
  const TokenCase cases[] = {
      {"gpt-4", 8000, 192, true},            // exactly the window
      {"gpt-4", 8000, 193, false},           // one over the window
      {"gpt-4", 100, 4097, false},           // over the output limit
      {"gpt-4", 0, 0, false},                // nothing to price
      {"gpt-4", 0, 10, true},
      {"gpt-4", 10, 0, true},
      {"gpt-3.5-turbo", 16385, 0, true},     // its window is 16385, not 16384
      {"gpt-4o-mini", 100, 16384, true},     // a larger output limit than the others
      {"gpt-4", max, 2, false},              // a sum that would wrap around
      {"gpt-4", 2, max, false},
  };
  CostCalculator calculator;
  for (const auto& c : cases) {
    auto estimate = calculator.estimate_cost(c.model, c.input, c.output);
    EXPECT_EQ(estimate.has_value(), c.accepted) << c.model << " " << c.input << "+" << c.output;
    if (!c.accepted && !estimate) {
      EXPECT_EQ(estimate.error().display(), "Invalid token count");
    }
  }
}

TEST(EstimateCost, ModelNamesMatchExactly) {
  CostCalculator calculator;
  for (const char* name : {"GPT-4", "gpt-5", "", "gpt-4 "}) {
    auto estimate = calculator.estimate_cost(name, 0, 0);  // the name is checked before the counts
    ASSERT_FALSE(estimate) << name;
    EXPECT_EQ(estimate.error(), CostError::unknown_model(name));
    EXPECT_EQ(estimate.error().display(), std::string("Unknown model: ") + name);
  }
}

TEST(CompareModels, NamesTheCheaperModelAndTheSavings) {
  auto comparison = CostCalculator().compare_models("gpt-4", "gpt-3.5-turbo", 1000, 1000);
  ASSERT_TRUE(comparison);
  EXPECT_EQ(comparison->cheaper_model, "gpt-3.5-turbo");
  EXPECT_NEAR(comparison->savings, 0.088, 1e-12);
  EXPECT_NEAR(comparison->percent_difference, 97.777, 1e-3);
  EXPECT_EQ(comparison->estimate_a.model_name, "gpt-4");
  EXPECT_EQ(comparison->estimate_b.model_name, "gpt-3.5-turbo");
}

TEST(CompareModels, PercentIsOfModelAEvenWhenAIsCheaper) {
  auto comparison = CostCalculator().compare_models("gpt-3.5-turbo", "gpt-4", 1000, 1000);
  ASSERT_TRUE(comparison);
  EXPECT_EQ(comparison->cheaper_model, "gpt-3.5-turbo");
  EXPECT_NEAR(comparison->percent_difference, 0.088 / 0.002 * 100, 1e-9);
}

TEST(CompareModels, ATieNamesModelA) {
  CostCalculator calculator;
  auto itself = calculator.compare_models("gpt-4", "gpt-4", 10, 10);
  ASSERT_TRUE(itself);
  EXPECT_EQ(itself->cheaper_model, "gpt-4");
  EXPECT_EQ(itself->savings, 0.0);
  EXPECT_EQ(itself->percent_difference, 0.0);
  auto same_price = calculator.compare_models("claude-3-sonnet", "claude-3-5-sonnet", 10, 10);
  ASSERT_TRUE(same_price);
  EXPECT_EQ(same_price->cheaper_model, "claude-3-sonnet");
}

TEST(CompareModels, ReportsTheFirstErrorMet) {
  CostCalculator calculator;
  EXPECT_EQ(calculator.compare_models("nope-a", "nope-b", 1, 1).error(), CostError::unknown_model("nope-a"));
  EXPECT_EQ(calculator.compare_models("gpt-4", "nope-b", 1, 1).error(), CostError::unknown_model("nope-b"));
  // 5000 output tokens fit claude-3-5-sonnet but not gpt-4
  EXPECT_EQ(calculator.compare_models("claude-3-5-sonnet", "gpt-4", 10, 5000).error(),
            CostError::invalid_token_count());
}

TEST(ProjectMonthlyCost, ScalesTheDailyCost) {
  CostCalculator calculator;
  auto daily = calculator.estimate_cost("gpt-4o", 100000, 4000);
  auto projection = calculator.project_monthly_cost("gpt-4o", 100000, 4000, 30.5);
  ASSERT_TRUE(daily && projection);
  EXPECT_EQ(projection->model_name, "gpt-4o");
  EXPECT_EQ(projection->currency, "USD");
  EXPECT_EQ(projection->daily_cost, daily->total_cost);
  EXPECT_EQ(projection->monthly_cost, 30.5 * daily->total_cost);
  EXPECT_EQ(projection->yearly_cost, 30.5 * daily->total_cost * 12.0);
  EXPECT_EQ(calculator.project_monthly_cost("gpt-9", 1, 1, 30).error(), CostError::unknown_model("gpt-9"));
}

TEST(EstimateCostFromText, PricesTheGuessedInputTokens) {
  CostCalculator calculator;
  auto estimate = calculator.estimate_cost_from_text("gpt-4", std::string(100, 'a'), 7);
  ASSERT_TRUE(estimate);
  EXPECT_EQ(estimate->input_tokens, 26u);
  EXPECT_EQ(estimate->output_tokens, 7u);
  EXPECT_EQ(calculator.estimate_cost_from_text("gpt-4", "", 0).error(), CostError::invalid_token_count());
  EXPECT_EQ(calculator.estimate_cost_from_text("x", "text", 1).error(), CostError::unknown_model("x"));
}

TEST(CheapestModel, HonoursTheMinimumWindow) {
  CostCalculator calculator;
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "gpt-4o-mini"},     {128000, "gpt-4o-mini"}, {128001, "claude-3-haiku"},
      {150000, "claude-3-haiku"}, {200000, "claude-3-haiku"},
  };
  for (const auto& [window, expected] : cases) {
    auto cheapest = calculator.get_cheapest_model(window);
    ASSERT_TRUE(cheapest) << window;
    EXPECT_EQ(cheapest->model_name, expected) << window;
  }
  EXPECT_FALSE(calculator.get_cheapest_model(200001));
}

TEST(Listings, AvailableModelsAreTheWholeTable) {
  auto rows = CostCalculator().get_available_models();
  EXPECT_EQ(sorted_names(rows),
            (std::vector<std::string>{"claude-3-5-sonnet", "claude-3-haiku", "claude-3-opus", "claude-3-sonnet",
                                      "gemini-pro", "gemini-ultra", "gpt-3.5-turbo", "gpt-4", "gpt-4-turbo",
                                      "gpt-4o", "gpt-4o-mini"}));
  auto gpt35 = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.model_name == "gpt-3.5-turbo"; });
  ASSERT_NE(gpt35, rows.end());
  EXPECT_EQ(gpt35->provider, "openai");
  EXPECT_EQ(gpt35->input_cost_per_1k, 0.0005);
  EXPECT_EQ(gpt35->output_cost_per_1k, 0.0015);
  EXPECT_EQ(gpt35->context_window, 16385u);
  EXPECT_EQ(gpt35->max_output_tokens, 4096u);
}

TEST(Listings, ModelsUnderCostIncludeTheBound) {
  CostCalculator calculator;
  EXPECT_EQ(sorted_names(calculator.get_models_under_cost(0.001)),
            (std::vector<std::string>{"claude-3-haiku", "gemini-pro", "gpt-3.5-turbo", "gpt-4o-mini"}));
  EXPECT_TRUE(calculator.get_models_under_cost(0.0).empty());
  EXPECT_EQ(calculator.get_models_under_cost(1.0).size(), 11u);
}

TEST(Listings, ProvidersMatchWithoutAsciiCase) {
  CostCalculator calculator;
  EXPECT_EQ(sorted_names(calculator.get_models_by_provider("GOOGLE")),
            (std::vector<std::string>{"gemini-pro", "gemini-ultra"}));
  EXPECT_EQ(calculator.get_models_by_provider("OpenAI").size(), 5u);
  EXPECT_EQ(calculator.get_models_by_provider("anthropic").size(), 4u);
  for (const char* provider : {"mistral", "", "google ", "goog"}) {
    EXPECT_TRUE(calculator.get_models_by_provider(provider).empty()) << provider;
  }
}

}  // namespace
}  // namespace quillmere::cost
