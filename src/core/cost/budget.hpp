#pragma once
// Spending rated against a budget. Amounts are US dollars and are taken as
// given: a negative spend or limit flows through the arithmetic unchecked.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillmere::cost {

enum class BudgetLevel { Ok, Warning, Critical, Exceeded };

// "ok", "warning", "critical" or "exceeded".
std::string_view level_name(BudgetLevel level);

struct BudgetStatus {
  double budget_limit = 0.0;
  double current_spend = 0.0;
  double remaining_budget = 0.0;  // negative once the budget is overrun
  double percent_used = 0.0;      // at most 100
  BudgetLevel status = BudgetLevel::Ok;
};

// A NaN amount, which every comparison would rate "ok"; names the argument.
struct BudgetError {
  std::string argument;  // "current_spend" or "budget_limit"
  std::string display() const { return argument + " must be a number, not NaN"; }
  bool operator==(const BudgetError&) const = default;
};

// Warning from 80 percent, Critical from 95, Exceeded from 100; a limit of 0
// or less counts as exceeded.
Result<BudgetStatus, BudgetError> check_budget(double current_spend, double budget_limit);

// "Budget is {whole percent}% used - {level}", the percentage cut toward zero.
std::string alert_message(const BudgetStatus& status);

}  // namespace quillmere::cost
