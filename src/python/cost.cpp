#include "tools.hpp"

namespace quillmere::python {

PyResult<void> add_cost_classes(PyObject*) { return {}; }

}  // namespace quillmere::python
