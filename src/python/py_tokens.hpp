#pragma once
#include <Python.h>

namespace quillmere::python {

// The module functions count_tokens and count_tokens_batch.
PyMethodDef tokens_function_count();
PyMethodDef tokens_function_count_batch();

}  // namespace quillmere::python
