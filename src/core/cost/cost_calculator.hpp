#pragma once
// Prices model calls from the built-in table. A calculator is complete when
// made and never changes, so one may be shared freely.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cost/cost_error.hpp"
#include "cost/cost_estimate.hpp"
#include "cost/model_pricing.hpp"
#include "util/result.hpp"

namespace quillmere::cost {

class CostCalculator {
 public:
  CostCalculator();

  // Fails for an unknown name (matched exactly), for no tokens at all, for
  // more tokens than the model's window or more output than it may produce.
  Result<CostEstimate, CostError> estimate_cost(const std::string& model_name, uint64_t input_tokens,
                                                uint64_t output_tokens) const;
  // The same counts priced for both models; a tie names model a.
  Result<ModelComparison, CostError> compare_models(const std::string& model_a, const std::string& model_b,
                                                    uint64_t input_tokens, uint64_t output_tokens) const;
  Result<MonthlyProjection, CostError> project_monthly_cost(const std::string& model_name, uint64_t daily_input_tokens,
                                                            uint64_t daily_output_tokens, double days_per_month) const;
  // The input is priced at the token count guessed from its size.
  Result<CostEstimate, CostError> estimate_cost_from_text(const std::string& model_name, std::string_view input_text,
                                                          uint64_t estimated_output_tokens) const;

  // The lowest average price among the models whose window holds at least
  // `min_context_window` tokens.
  std::optional<ModelPricing> get_cheapest_model(uint64_t min_context_window) const;

  // Listings come in the table's own order, which is not defined.
  std::vector<ModelPricing> get_available_models() const;
  std::vector<ModelPricing> get_models_under_cost(double max_cost_per_1k) const;
  // The provider is matched without regard to the case of ASCII letters.
  std::vector<ModelPricing> get_models_by_provider(std::string_view provider) const;

 private:
  std::unordered_map<std::string, ModelPricing> pricing_;
};

}  // namespace quillmere::cost
