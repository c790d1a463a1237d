#include "tools.hpp"

namespace quillmere::python {

PyResult<void> add_replay_classes(PyObject*) { return {}; }

}  // namespace quillmere::python
