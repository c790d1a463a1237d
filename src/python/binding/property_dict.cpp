#include "binding/property_dict.hpp"

#include "binding/errors.hpp"
#include "binding/methods.hpp"

namespace quillmere::python {
namespace {

PyObject* dict_of_properties(PyObject* self, PyObject*) {
  return guarded([&]() -> PyResult<Ref> {
    auto dict = new_reference(PyDict_New());
    if (!dict) return raised;
    auto* table = static_cast<PyGetSetDef*>(PyType_GetSlot(Py_TYPE(self), Py_tp_getset));
    for (PyGetSetDef* property = table; property && property->name; ++property) {
      auto value = new_reference(property->get(self, property->closure));
      if (!value) return raised;
      if (PyDict_SetItemString(dict->get(), property->name, value->get()) < 0) return raise_from_interpreter();
    }
    return dict;
  });
}

}  // namespace

PyMethodDef properties_to_dict(const char* doc) {
  return with_doc({"to_dict", &dict_of_properties, METH_NOARGS, detail::method_doc<"to_dict">()}, doc);
}

}  // namespace quillmere::python
