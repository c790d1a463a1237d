#include "module_functions.hpp"

#include "binding/methods.hpp"

namespace quillmere::python {

PyMethodDef* module_functions() {
  static PyMethodDef table[] = {
      {nullptr, nullptr, 0, nullptr},
  };
  return table;
}

}  // namespace quillmere::python
