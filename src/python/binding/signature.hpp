#pragma once
// Binding a call's positional and keyword arguments to named parameters, with
// the interpreter-style TypeError texts for missing, surplus, unexpected and
// doubled arguments. Every parameter is positional-or-keyword; the first
// `required` ones must be given.
#include <Python.h>

#include <span>
#include <string>

#include "binding/errors.hpp"

namespace quillmere::python {

struct CallSignature {
  const char* class_name;  // null for module functions
  const char* function_name;
  std::span<const char* const> parameters;
  size_t required;

  // "{function}()" or "{class}.{function}()".
  std::string callable_name() const;
};

// Fills `slots` (one per parameter, borrowed references, null when omitted)
// from a vectorcall-style argument vector with keyword names.
PyResult<void> bind_fastcall(const CallSignature& signature, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames, std::span<PyObject*> slots);

// The same for the tuple-and-dict form that constructors receive.
PyResult<void> bind_tuple_dict(const CallSignature& signature, PyObject* args, PyObject* kwargs,
                               std::span<PyObject*> slots);

}  // namespace quillmere::python
