#pragma once
// Python classes of the drift calculator and of its result.
#include "binding/class_declaration.hpp"
#include "drift/drift_calculator.hpp"

namespace quillmere::python {

QUILL_CLASS(drift::DriftCalculator, "DriftCalculator", "()");
QUILL_CLASS(drift::DriftMetrics, "DriftMetrics", nullptr);

}  // namespace quillmere::python
