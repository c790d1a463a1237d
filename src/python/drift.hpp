#pragma once
// Python classes of the drift calculator and of its result.
#include "binding/class_declaration.hpp"
#include "drift/drift_calculator.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(drift::DriftCalculator, "DriftCalculator", "()");
QUILL_DECLARE_RESULT_CLASS(drift::DriftMetrics, "DriftMetrics");

}  // namespace quillmere::python
