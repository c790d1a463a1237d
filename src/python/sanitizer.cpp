#include "tools.hpp"

namespace quillmere::python {

PyResult<void> add_sanitizer_classes(PyObject*) { return {}; }

}  // namespace quillmere::python
