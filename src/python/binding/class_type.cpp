#include "binding/class_type.hpp"

#include "binding/ref.hpp"

namespace quillmere::python {

PyObject* no_constructor_new(PyTypeObject* type, PyObject*, PyObject*) {
  std::string name = "<unknown>";
  Ref text = Ref::steal(PyType_GetName(type));
  Py_ssize_t size = 0;
  const char* utf8 = text ? PyUnicode_AsUTF8AndSize(text.get(), &size) : nullptr;
  if (utf8) name.assign(utf8, static_cast<size_t>(size));
  else PyErr_Clear();
  raise(PyExc_TypeError, "No constructor defined for " + name);
  return nullptr;
}

std::string class_doc_text(const char* name, const char* signature, const char* doc) {
  std::string body = doc ? std::string(doc) : std::string("Python wrapper for ") + name;
  if (!signature) return body;
  return std::string(name) + signature + "\n--\n\n" + body;
}

}  // namespace quillmere::python
