#pragma once
#include <Python.h>

namespace quillmere::python {

// The module's functions in registration order, ended by an empty entry.
PyMethodDef* module_functions();

}  // namespace quillmere::python
