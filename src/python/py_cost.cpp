#include "py_cost.hpp"

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"
#include "binding/property_dict.hpp"
#include "cost/text_estimate.hpp"
#include "util/float_text.hpp"

namespace quillmere::python {
namespace {

using cost::BudgetStatus;
using cost::CostCalculator;
using cost::CostEstimate;
using cost::ModelPricing;

std::vector<std::string> model_names(const std::vector<ModelPricing>& rows) {
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const ModelPricing& row : rows) names.push_back(row.model_name);
  return names;
}

// ---- CostCalculator: counts arrive as unsigned 32-bit integers ---------------

PyResult<CostEstimate> estimate_cost(const CostCalculator& calculator, std::string model_name, uint32_t input_tokens,
                                     uint32_t output_tokens) {
  return or_value_error(calculator.estimate_cost(model_name, input_tokens, output_tokens));
}

PyResult<CostEstimate> estimate_cost_from_text(const CostCalculator& calculator, std::string model_name,
                                               std::string input_text, uint32_t estimated_output_tokens) {
  return or_value_error(calculator.estimate_cost_from_text(model_name, input_text, estimated_output_tokens));
}

PyResult<double> project_monthly_cost(const CostCalculator& calculator, std::string model_name,
                                      uint32_t daily_input_tokens, uint32_t daily_output_tokens,
                                      double days_per_month) {
  auto projection = or_value_error(
      calculator.project_monthly_cost(model_name, daily_input_tokens, daily_output_tokens, days_per_month));
  if (!projection) return raised;
  return projection->monthly_cost;
}

PyResult<Ref> compare_models(const CostCalculator& calculator, std::string model_a, std::string model_b,
                             uint32_t input_tokens, uint32_t output_tokens) {
  auto comparison = or_value_error(calculator.compare_models(model_a, model_b, input_tokens, output_tokens));
  if (!comparison) return raised;
  return DictBuilder()
      .set("cheaper_model", comparison->cheaper_model)
      .set("savings", comparison->savings)
      .set("percent_difference", comparison->percent_difference)
      .finish();
}

std::optional<std::string> get_cheapest_model(const CostCalculator& calculator, uint32_t min_context_window) {
  auto cheapest = calculator.get_cheapest_model(min_context_window);
  if (!cheapest) return std::nullopt;
  return cheapest->model_name;
}

std::vector<std::string> get_models_under_cost(const CostCalculator& calculator, double max_cost_per_1k) {
  return model_names(calculator.get_models_under_cost(max_cost_per_1k));
}

std::vector<std::string> get_models_by_provider(const CostCalculator& calculator, std::string provider) {
  return model_names(calculator.get_models_by_provider(provider));
}

std::vector<std::string> get_available_models(const CostCalculator& calculator) {
  return model_names(calculator.get_available_models());
}

PyResult<BudgetStatus> check_budget(const CostCalculator&, double current_spend, double budget_limit) {
  return or_value_error(cost::check_budget(current_spend, budget_limit));
}

uint64_t estimate_tokens(const CostCalculator&, std::string text) { return cost::estimate_tokens(text); }

std::string calculator_repr(const CostCalculator&) { return "CostCalculator()"; }

// ---- CostEstimate --------------------------------------------------------------

double cost_per_token(const CostEstimate& estimate) { return estimate.cost_per_token(); }

std::string estimate_repr(const CostEstimate& estimate) {
  return "CostEstimate(model='" + estimate.model_name + "', total_cost=$" + fixed_float_text(estimate.total_cost, 4) +
         ")";
}

// ---- BudgetStatus --------------------------------------------------------------

std::string_view status_name(const BudgetStatus& status) { return cost::level_name(status.status); }

std::string budget_repr(const BudgetStatus& status) {
  return "BudgetStatus(status='" + std::string(status_name(status)) +
         "', percent_used=" + fixed_float_text(status.percent_used, 1) + "%)";
}

}  // namespace

// ---- CostCalculator --------------------------------------------------------------

ClassSlots ClassInfo<CostCalculator>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"estimate_cost", &estimate_cost, "model_name", "input_tokens", "output_tokens">(),
               "Estimate cost for a model"),
      with_doc(method<"estimate_cost_from_text", &estimate_cost_from_text, "model_name", "input_text",
                      "estimated_output_tokens">(),
               "Estimate cost from text"),
      with_doc(method<"project_monthly_cost", &project_monthly_cost, "model_name", "daily_input_tokens",
                      "daily_output_tokens", "days_per_month">(),
               "Project monthly cost"),
      with_doc(method<"compare_models", &compare_models, "model_a", "model_b", "input_tokens", "output_tokens">(),
               "Compare two models for cost efficiency"),
      with_doc(method<"get_cheapest_model", &get_cheapest_model, "min_context_window">(),
               "Get cheapest model with minimum context window"),
      with_doc(method<"get_models_under_cost", &get_models_under_cost, "max_cost_per_1k">(),
               "Get models under cost threshold per 1k tokens"),
      with_doc(method<"get_models_by_provider", &get_models_by_provider, "provider">(), "Get models by provider"),
      with_doc(method<"check_budget", &check_budget, "current_spend", "budget_limit">(), "Check budget status"),
      with_doc(method<"estimate_tokens", &estimate_tokens, "text">(),
               "Estimate tokens from text (rough approximation: 1 token per 4 characters)"),
      with_doc(method<"get_available_models", &get_available_models>(), "Get all available models"),
      end_of_methods()};
  return {.tp_new = constructor_of<CostCalculator()>, .repr = &representation<&calculator_repr>, .methods = methods};
}

// ---- CostEstimate ------------------------------------------------------------------

ClassSlots ClassInfo<CostEstimate>::slots() {
  static PyMethodDef methods[] = {properties_to_dict("Convert to dictionary"), end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"model_name", &CostEstimate::model_name, "Get model name">(),
      property<"currency", &CostEstimate::currency, "Get currency">(),
      property<"input_tokens", &CostEstimate::input_tokens, "Get input tokens">(),
      property<"output_tokens", &CostEstimate::output_tokens, "Get output tokens">(),
      property<"input_cost", &CostEstimate::input_cost, "Get input cost">(),
      property<"output_cost", &CostEstimate::output_cost, "Get output cost">(),
      property<"total_cost", &CostEstimate::total_cost, "Get total cost">(),
      property<"cost_per_token", &cost_per_token, "Get average cost per token">(),
      end_of_properties()};
  return {.repr = &representation<&estimate_repr>, .methods = methods, .properties = properties};
}

// ---- BudgetStatus ------------------------------------------------------------------

ClassSlots ClassInfo<BudgetStatus>::slots() {
  static PyMethodDef methods[] = {properties_to_dict("Convert to dictionary"), end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"status", &status_name, "Get budget alert level">(),
      property<"current_spend", &BudgetStatus::current_spend, "Get current spend">(),
      property<"budget_limit", &BudgetStatus::budget_limit, "Get budget limit">(),
      property<"remaining_budget", &BudgetStatus::remaining_budget, "Get remaining budget">(),
      property<"percent_used", &BudgetStatus::percent_used, "Get percentage used">(),
      property<"alert_message", &cost::alert_message, "Get budget alert status as string">(),
      end_of_properties()};
  return {.repr = &representation<&budget_repr>, .methods = methods, .properties = properties};
}

}  // namespace quillmere::python
