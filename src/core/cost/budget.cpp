#include "cost/budget.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quillmere::cost {
namespace {

// Drops the fraction; a value beyond the integer range saturates and NaN
// gives 0, where a plain cast would be undefined (a negative spend can make
// the percentage as large in magnitude as it likes, and a status can be
// built by hand).
int64_t truncate_saturating(double value) {
  if (std::isnan(value)) return 0;
  constexpr double bound = 9223372036854775808.0;  // 2^63
  if (value >= bound) return std::numeric_limits<int64_t>::max();
  if (value <= -bound) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

}  // namespace

std::string_view level_name(BudgetLevel level) {
  switch (level) {
    case BudgetLevel::Ok: return "ok";
    case BudgetLevel::Warning: return "warning";
    case BudgetLevel::Critical: return "critical";
    case BudgetLevel::Exceeded: return "exceeded";
  }
  return "ok";
}

Result<BudgetStatus, BudgetError> check_budget(double current_spend, double budget_limit) {
  if (std::isnan(current_spend)) return fail(BudgetError{"current_spend"});
  if (std::isnan(budget_limit)) return fail(BudgetError{"budget_limit"});
  BudgetStatus status{budget_limit, current_spend, budget_limit - current_spend, 100.0, BudgetLevel::Exceeded};
  if (budget_limit <= 0.0) return status;
  double percent = current_spend / budget_limit * 100.0;
  if (percent >= 100.0) status.status = BudgetLevel::Exceeded;
  else if (percent >= 95.0) status.status = BudgetLevel::Critical;
  else if (percent >= 80.0) status.status = BudgetLevel::Warning;
  else status.status = BudgetLevel::Ok;
  status.percent_used = percent < 100.0 ? percent : 100.0;
  return status;
}

std::string alert_message(const BudgetStatus& status) {
  return "Budget is " + std::to_string(truncate_saturating(status.percent_used)) + "% used - " +
         std::string(level_name(status.status));
}

}  // namespace quillmere::cost
