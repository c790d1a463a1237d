#include "module_functions.hpp"

#include "runtime.hpp"
#include "tokens.hpp"

namespace quillmere::python {

PyMethodDef* module_functions() {
  static PyMethodDef table[] = {
      runtime_function_init(),
      runtime_function_init_with_config(),
      runtime_function_is_initialized(),
      runtime_function_shutdown(),
      tokens_function_count(),
      tokens_function_count_batch(),
      {nullptr, nullptr, 0, nullptr},
  };
  return table;
}

}  // namespace quillmere::python
