#include "cost/cost_calculator.hpp"

#include <cmath>

#include "cost/price_table.hpp"
#include "cost/text_estimate.hpp"

namespace quillmere::cost {
namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Written so that no sum of counts can wrap around.
bool fits(const ModelPricing& row, uint64_t input_tokens, uint64_t output_tokens) {
  if (input_tokens > row.context_window || output_tokens > row.context_window - input_tokens) return false;
  return !row.max_output_tokens || output_tokens <= *row.max_output_tokens;
}

template <class Keep>
std::vector<ModelPricing> rows_where(const std::unordered_map<std::string, ModelPricing>& pricing, Keep keep) {
  std::vector<ModelPricing> rows;
  for (const auto& [name, row] : pricing) {
    if (keep(row)) rows.push_back(row);
  }
  return rows;
}

double price_of(uint64_t tokens, double cost_per_1k) { return static_cast<double>(tokens) / 1000.0 * cost_per_1k; }

}  // namespace

CostCalculator::CostCalculator() {
  for (const ModelPricing& row : builtin_price_table()) pricing_.emplace(row.model_name, row);
}

Result<CostEstimate, CostError> CostCalculator::estimate_cost(const std::string& model_name, uint64_t input_tokens,
                                                              uint64_t output_tokens) const {
  auto found = pricing_.find(model_name);
  if (found == pricing_.end()) return fail(CostError::unknown_model(model_name));
  const ModelPricing& row = found->second;
  if (input_tokens == 0 && output_tokens == 0) return fail(CostError::invalid_token_count());
  if (!fits(row, input_tokens, output_tokens)) return fail(CostError::invalid_token_count());

  CostEstimate estimate;
  estimate.model_name = model_name;
  estimate.input_tokens = input_tokens;
  estimate.output_tokens = output_tokens;
  estimate.input_cost = price_of(input_tokens, row.input_cost_per_1k);
  estimate.output_cost = price_of(output_tokens, row.output_cost_per_1k);
  estimate.total_cost = estimate.input_cost + estimate.output_cost;
  return estimate;
}

Result<ModelComparison, CostError> CostCalculator::compare_models(const std::string& model_a,
                                                                  const std::string& model_b, uint64_t input_tokens,
                                                                  uint64_t output_tokens) const {
  auto a = estimate_cost(model_a, input_tokens, output_tokens);
  if (!a) return fail(a.error());
  auto b = estimate_cost(model_b, input_tokens, output_tokens);
  if (!b) return fail(b.error());

  double difference = a->total_cost - b->total_cost;
  ModelComparison comparison;
  comparison.cheaper_model = difference > 0.0 ? model_b : model_a;
  comparison.savings = std::abs(difference);
  comparison.percent_difference = a->total_cost > 0.0 ? std::abs(difference / a->total_cost * 100.0) : 0.0;
  comparison.estimate_a = std::move(*a);
  comparison.estimate_b = std::move(*b);
  return comparison;
}

Result<MonthlyProjection, CostError> CostCalculator::project_monthly_cost(const std::string& model_name,
                                                                          uint64_t daily_input_tokens,
                                                                          uint64_t daily_output_tokens,
                                                                          double days_per_month) const {
  auto daily = estimate_cost(model_name, daily_input_tokens, daily_output_tokens);
  if (!daily) return fail(daily.error());
  MonthlyProjection projection;
  projection.model_name = model_name;
  projection.daily_cost = daily->total_cost;
  projection.monthly_cost = days_per_month * projection.daily_cost;
  projection.yearly_cost = projection.monthly_cost * 12.0;
  return projection;
}

Result<CostEstimate, CostError> CostCalculator::estimate_cost_from_text(const std::string& model_name,
                                                                        std::string_view input_text,
                                                                        uint64_t estimated_output_tokens) const {
  return estimate_cost(model_name, estimate_input_tokens(input_text), estimated_output_tokens);
}

std::optional<ModelPricing> CostCalculator::get_cheapest_model(uint64_t min_context_window) const {
  const ModelPricing* cheapest = nullptr;
  for (const auto& [name, row] : pricing_) {
    if (row.context_window < min_context_window) continue;
    if (!cheapest || row.average_cost_per_1k() < cheapest->average_cost_per_1k()) cheapest = &row;
  }
  if (!cheapest) return std::nullopt;
  return *cheapest;
}

std::vector<ModelPricing> CostCalculator::get_available_models() const {
  return rows_where(pricing_, [](const ModelPricing&) { return true; });
}

std::vector<ModelPricing> CostCalculator::get_models_under_cost(double max_cost_per_1k) const {
  return rows_where(pricing_, [&](const ModelPricing& row) { return row.average_cost_per_1k() <= max_cost_per_1k; });
}

std::vector<ModelPricing> CostCalculator::get_models_by_provider(std::string_view provider) const {
  return rows_where(pricing_, [&](const ModelPricing& row) { return equal_ignoring_ascii_case(row.provider, provider); });
}

}  // namespace quillmere::cost
