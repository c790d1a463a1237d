#pragma once
// A to_dict method for classes whose dict is exactly their properties: each
// property's name is a key, in the order of the class's property table, and
// the property's own getter makes the value.
#include <Python.h>

namespace quillmere::python {

// The "to_dict" entry of a method table; `doc` follows its text signature.
PyMethodDef properties_to_dict(const char* doc);

}  // namespace quillmere::python
