#include "tools.hpp"

namespace quillmere::python {

PyResult<void> add_drift_classes(PyObject*) { return {}; }

}  // namespace quillmere::python
