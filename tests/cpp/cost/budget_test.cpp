#include "cost/budget.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmere::cost {
namespace {

struct BudgetCase {
  double spend;
  double limit;
  BudgetLevel level;
  double percent_used;
  const char* message;
};

TEST(CheckBudget, LevelsPercentagesAndMessages) {
  const BudgetCase cases[] = {
      {0.0, 100.0, BudgetLevel::Ok, 0.0, "Budget is 0% used - ok"},
      {79.99, 100.0, BudgetLevel::Ok, 79.99, "Budget is 79% used - ok"},
      {80.0, 100.0, BudgetLevel::Warning, 80.0, "Budget is 80% used - warning"},
      {85.0, 100.0, BudgetLevel::Warning, 85.0, "Budget is 85% used - warning"},
      {95.0, 100.0, BudgetLevel::Critical, 95.0, "Budget is 95% used - critical"},
      {99.9, 100.0, BudgetLevel::Critical, 99.9, "Budget is 99% used - critical"},  // cut, not rounded
      {100.0, 100.0, BudgetLevel::Exceeded, 100.0, "Budget is 100% used - exceeded"},
      {120.0, 100.0, BudgetLevel::Exceeded, 100.0, "Budget is 100% used - exceeded"},
      {5.0, 0.0, BudgetLevel::Exceeded, 100.0, "Budget is 100% used - exceeded"},
      {0.0, -10.0, BudgetLevel::Exceeded, 100.0, "Budget is 100% used - exceeded"},
      {-50.0, 100.0, BudgetLevel::Ok, -50.0, "Budget is -50% used - ok"},
      {-0.5, 100.0, BudgetLevel::Ok, -0.5, "Budget is 0% used - ok"},  // toward zero
  };
  for (const auto& c : cases) {
    BudgetStatus status = check_budget(c.spend, c.limit).value();
    EXPECT_EQ(status.status, c.level) << c.spend << "/" << c.limit;
    EXPECT_NEAR(status.percent_used, c.percent_used, 1e-9) << c.spend << "/" << c.limit;
    EXPECT_EQ(status.current_spend, c.spend);
    EXPECT_EQ(status.budget_limit, c.limit);
    EXPECT_EQ(status.remaining_budget, c.limit - c.spend);
    EXPECT_EQ(alert_message(status), c.message);
  }
}

TEST(CheckBudget, RemainingGoesNegativeWhenOverrun) {
  EXPECT_EQ(check_budget(120.0, 100.0)->remaining_budget, -20.0);
  EXPECT_EQ(check_budget(85.0, 100.0)->remaining_budget, 15.0);
}

TEST(AlertMessage, PercentagesBeyondTheIntegerRangeAreStillWritten) {
  // a huge negative spend, or a NaN percentage, must not reach an undefined conversion
  EXPECT_EQ(alert_message(check_budget(-1e300, 1.0).value()), "Budget is -9223372036854775808% used - ok");
  BudgetStatus nan{100.0, 0.0, 100.0, std::numeric_limits<double>::quiet_NaN(), BudgetLevel::Ok};
  EXPECT_EQ(alert_message(nan), "Budget is 0% used - ok");
}

TEST(CheckBudget, NaNAmountsAreRefusedByName) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(check_budget(nan, 100.0).error().display(), "current_spend must be a number, not NaN");
  EXPECT_EQ(check_budget(50.0, nan).error().display(), "budget_limit must be a number, not NaN");
  EXPECT_EQ(check_budget(nan, nan).error().argument, "current_spend");
}

TEST(LevelName, EveryLevel) {
  EXPECT_EQ(level_name(BudgetLevel::Ok), "ok");
  EXPECT_EQ(level_name(BudgetLevel::Warning), "warning");
  EXPECT_EQ(level_name(BudgetLevel::Critical), "critical");
  EXPECT_EQ(level_name(BudgetLevel::Exceeded), "exceeded");
}

}  // namespace
}  // namespace quillmere::cost
