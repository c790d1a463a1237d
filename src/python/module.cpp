#include <Python.h>
extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core(void) {
  static PyModuleDef def = {PyModuleDef_HEAD_INIT, "_core", "Quillmere AI Python module", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
  return PyModule_Create(&def);
}
