#pragma once
// One row of the price table. Prices are US dollars per 1,000 tokens.
#include <cstdint>
#include <optional>
#include <string>

namespace quillmere::cost {

struct ModelPricing {
  std::string model_name;
  std::string provider;
  double input_cost_per_1k = 0.0;
  double output_cost_per_1k = 0.0;
  uint64_t context_window = 0;                // input plus output tokens of one call
  std::optional<uint64_t> max_output_tokens;  // absent: no limit of its own

  // The price that the cheapest-model search and the cost filter rank by.
  double average_cost_per_1k() const { return (input_cost_per_1k + output_cost_per_1k) * 0.5; }
};

}  // namespace quillmere::cost
