#pragma once
// Conversions between the core's JSON value and Python objects.
#include <Python.h>

#include "binding/errors.hpp"
#include "json/value.hpp"

namespace quillmere::python {

// A JSON value nested deeper than this (only C++ code can make one) is
// refused with RecursionError rather than exhausting the C stack.
inline constexpr int kMaxConversionDepth = 512;

// A new Python object of the exact built-in types None, bool, int, float, str,
// list or dict; objects list their keys in ascending byte order.
PyResult<Ref> json_value_to_py(const json::Value& value);

// The same where a stored value is shown and the showing must not fail: None
// stands in for a value that cannot be made (its error is cleared).
Ref json_value_or_none(const json::Value& value);

// Any Python object as a JSON value; objects the JSON model cannot hold
// (tuples, sets, bytes, other classes) become null. A list or dict that opens
// more than records::kMaxValueLevels levels (or contains itself) is refused
// with ValueError, since no record holding it could be read back. Errors
// raised by an object's own hooks (an interrupt in __index__, say) propagate.
PyResult<json::Value> py_to_json_value(PyObject* object);

}  // namespace quillmere::python
