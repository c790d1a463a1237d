#pragma once
// Python classes of the cost calculator; CostEstimate and BudgetStatus are
// handed out by its methods only.
#include "binding/class_declaration.hpp"
#include "cost/budget.hpp"
#include "cost/cost_calculator.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(cost::CostCalculator, "CostCalculator", "()");
QUILL_DECLARE_RESULT_CLASS(cost::CostEstimate, "CostEstimate");
QUILL_DECLARE_RESULT_CLASS(cost::BudgetStatus, "BudgetStatus");

}  // namespace quillmere::python
