#pragma once
// Registration of the tool and replay classes, each with the
// result classes that only its methods hand out.
#include <Python.h>

#include "binding/errors.hpp"

namespace quillmere::python {

PyResult<void> add_drift_classes(PyObject* module);      // DriftCalculator
PyResult<void> add_cost_classes(PyObject* module);       // CostCalculator
PyResult<void> add_sanitizer_classes(PyObject* module);  // Sanitizer
PyResult<void> add_replay_classes(PyObject* module);     // ReplayEngine, then ReplayPolicy

}  // namespace quillmere::python
