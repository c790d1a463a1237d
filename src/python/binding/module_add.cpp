#include "binding/module_add.hpp"

#include "binding/ref.hpp"

namespace quillmere::python {

PyResult<void> add_to_module(PyObject* module, const char* name, PyObject* value) {
  Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return raised;
    PyErr_Clear();
    all = Ref::steal(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return raise_from_interpreter();
  }
  if (!PyList_Check(all.get())) return raise_cannot_convert(all.get(), "list");
  Ref text = Ref::steal(PyUnicode_FromString(name));
  if (!text || PyList_Append(all.get(), text.get()) < 0) return raise_from_interpreter();
  if (PyObject_SetAttr(module, text.get(), value) < 0) return raise_from_interpreter();
  return {};
}

PyResult<void> add_function(PyObject* module, PyMethodDef* definition) {
  Ref module_name = Ref::steal(PyModule_GetNameObject(module));
  if (!module_name) return raise_from_interpreter();
  Ref function = Ref::steal(PyCFunction_NewEx(definition, module, module_name.get()));
  if (!function) return raise_from_interpreter();
  Ref name = Ref::steal(PyObject_GetAttrString(function.get(), "__name__"));
  if (!name) return raise_from_interpreter();
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
  if (!text) return raise_from_interpreter();
  return add_to_module(module, std::string(text, static_cast<size_t>(size)).c_str(), function.get());
}

}  // namespace quillmere::python
