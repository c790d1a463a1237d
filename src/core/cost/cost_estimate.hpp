#pragma once
// What the calculator answers: the price of one call, a comparison of two
// models and a monthly projection. Amounts are US dollars.
#include <cstdint>
#include <string>

namespace quillmere::cost {

struct CostEstimate {
  std::string model_name;
  std::string currency = "USD";
  uint64_t input_tokens = 0;
  uint64_t output_tokens = 0;
  double input_cost = 0.0;
  double output_cost = 0.0;
  double total_cost = 0.0;

  double cost_per_token() const {
    // The sum is taken in floating point so that it cannot wrap around.
    double tokens = static_cast<double>(input_tokens) + static_cast<double>(output_tokens);
    return tokens == 0.0 ? 0.0 : total_cost / tokens;
  }
};

struct ModelComparison {
  CostEstimate estimate_a;
  CostEstimate estimate_b;
  std::string cheaper_model;
  double savings = 0.0;             // dollars
  double percent_difference = 0.0;  // of model a's cost
};

struct MonthlyProjection {
  std::string model_name;
  std::string currency = "USD";
  double daily_cost = 0.0;
  double monthly_cost = 0.0;
  double yearly_cost = 0.0;
};

}  // namespace quillmere::cost
