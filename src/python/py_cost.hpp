#pragma once
// Python classes of the cost calculator; CostEstimate and BudgetStatus are
// handed out by its methods only.
#include "binding/class_declaration.hpp"
#include "cost/budget.hpp"
#include "cost/cost_calculator.hpp"

namespace quillmere::python {

QUILL_CLASS(cost::CostCalculator, "CostCalculator", "()");
QUILL_CLASS(cost::CostEstimate, "CostEstimate", nullptr);
QUILL_CLASS(cost::BudgetStatus, "BudgetStatus", nullptr);

}  // namespace quillmere::python
