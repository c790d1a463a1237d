#pragma once
// Adding names to the module object, each also listed in its __all__.
#include <Python.h>

#include "binding/class_type.hpp"
#include "binding/errors.hpp"

namespace quillmere::python {

// Appends `name` to the module's __all__ (made on first use) and binds it.
PyResult<void> add_to_module(PyObject* module, const char* name, PyObject* value);

template <BoundClass T>
PyResult<void> add_class(PyObject* module) {
  auto type = try_type_object<T>();
  if (!type) return raised;
  return add_to_module(module, ClassInfo<T>::name, reinterpret_cast<PyObject*>(*type));
}

// Binds a built-in function made from `definition` (which must outlive the
// process) to the module under the function's __name__.
PyResult<void> add_function(PyObject* module, PyMethodDef* definition);

// The same for the definition that `Define` gives, kept for the process.
template <PyMethodDef (*Define)()>
PyResult<void> add_function(PyObject* module) {
  static PyMethodDef definition = Define();
  return add_function(module, &definition);
}

}  // namespace quillmere::python
