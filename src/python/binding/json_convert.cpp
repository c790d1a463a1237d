#include "binding/json_convert.hpp"

#include <cmath>
#include <cstring>

#include "binding/ref.hpp"

namespace quillmere::python {
namespace {

PyResult<PyObject*> to_py(const json::Value& value, int depth);

PyResult<PyObject*> array_to_py(const json::Array& array, int depth) {
  Ref list = Ref::steal(PyList_New(0));
  if (!list) return raise_from_interpreter();
  for (const json::Value& item : array) {
    auto converted = to_py(item, depth + 1);
    if (!converted) return raised;
    Ref element = Ref::steal(*converted);
    if (PyList_Append(list.get(), element.get()) < 0) return raise_from_interpreter();
  }
  return list.release();
}

PyResult<PyObject*> object_to_py(const json::Object& object, int depth) {
  Ref dict = Ref::steal(PyDict_New());
  if (!dict) return raise_from_interpreter();
  for (const auto& [key, item] : object) {
    auto converted = to_py(item, depth + 1);
    if (!converted) return raised;
    Ref element = Ref::steal(*converted);
    Ref name = Ref::steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (!name || PyDict_SetItem(dict.get(), name.get(), element.get()) < 0) return raise_from_interpreter();
  }
  return dict.release();
}

PyResult<PyObject*> to_py(const json::Value& value, int depth) {
  if (depth > kMaxConversionDepth) return raise(PyExc_RecursionError, "JSON value nested too deeply to convert");
  PyObject* result = nullptr;
  switch (value.storage().index()) {
    case 0: result = Py_NewRef(Py_None); break;
    case 1: result = PyBool_FromLong(value.as_bool()); break;
    case 2: {
      uint64_t number = value.as_u64();
      // Beyond the signed range an unsigned number comes back as the nearest float.
      result = number <= static_cast<uint64_t>(INT64_MAX) ? PyLong_FromLongLong(static_cast<long long>(number))
                                                          : PyFloat_FromDouble(static_cast<double>(number));
      break;
    }
    case 3: result = PyLong_FromLongLong(value.as_i64()); break;
    case 4: result = PyFloat_FromDouble(value.as_f64()); break;
    case 5: {
      const std::string& text = value.as_string();
      result = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
      break;
    }
    case 6: return array_to_py(value.as_array(), depth);
    case 7: return object_to_py(value.as_object(), depth);
  }
  if (!result) return raise_from_interpreter();
  return result;
}

// NumPy's boolean scalar, recognised by its type's module and name so that
// NumPy need not be imported.
bool numpy_bool(PyObject* object, bool& truth) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(object));
  Ref module = Ref::steal(PyObject_GetAttrString(type, "__module__"));
  if (!module || !PyUnicode_Check(module.get()) || PyUnicode_CompareWithASCIIString(module.get(), "numpy") != 0) {
    PyErr_Clear();
    return false;
  }
  Ref name = Ref::steal(PyObject_GetAttrString(type, "__name__"));
  if (!name || !PyUnicode_Check(name.get()) ||
      (PyUnicode_CompareWithASCIIString(name.get(), "bool_") != 0 &&
       PyUnicode_CompareWithASCIIString(name.get(), "bool") != 0)) {
    PyErr_Clear();
    return false;
  }
  Ref method = Ref::steal(PyObject_GetAttrString(type, "__bool__"));
  if (!method) {
    PyErr_Clear();
    return false;
  }
  Ref result = Ref::steal(PyObject_CallFunctionObjArgs(method.get(), object, nullptr));
  if (!result || !PyBool_Check(result.get())) {
    PyErr_Clear();
    return false;
  }
  truth = result.get() == Py_True;
  return true;
}

bool utf8_text(PyObject* object, std::string& text) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
  if (!utf8) {
    PyErr_Clear();
    return false;
  }
  text.assign(utf8, static_cast<size_t>(size));
  return true;
}

PyResult<json::Value> from_py(PyObject* object, int depth);

PyResult<json::Value> dict_from_py(PyObject* dict, int depth) {
  json::Object result;
  Py_ssize_t size_at_start = PyDict_Size(dict);
  Py_ssize_t position = 0;
  Py_ssize_t visited = 0;
  PyObject *key, *item;
  while (PyDict_Next(dict, &position, &key, &item)) {
    if (++visited > size_at_start) return raise_internal("dictionary keys changed during iteration");
    std::string name;
    if (!PyUnicode_Check(key) || !utf8_text(key, name)) continue;
    // The value's conversion may run Python code that changes the dict.
    Ref keep_item = Ref::borrow(item);
    Ref keep_key = Ref::borrow(key);
    auto converted = from_py(item, depth + 1);
    if (!converted) return raised;
    result.insert_or_assign(std::move(name), std::move(*converted));
    if (PyDict_Size(dict) != size_at_start) return raise_internal("dictionary changed size during iteration");
  }
  return json::Value(std::move(result));
}

PyResult<json::Value> list_from_py(PyObject* list, int depth) {
  json::Array result;
  Py_ssize_t length_at_start = PyList_Size(list);
  for (Py_ssize_t i = 0; i < length_at_start && i < PyList_Size(list); ++i) {
    Ref item = Ref::borrow(PyList_GetItem(list, i));
    if (!item) return raise_from_interpreter();
    auto converted = from_py(item.get(), depth + 1);
    if (!converted) return raised;
    result.push_back(std::move(*converted));
  }
  return json::Value(std::move(result));
}

PyResult<json::Value> from_py(PyObject* object, int depth) {
  if (depth > kMaxConversionDepth) {
    return raise(PyExc_RecursionError, "object nested too deeply to convert to JSON (or it contains itself)");
  }
  if (object == Py_None) return json::Value(nullptr);
  if (PyBool_Check(object)) return json::Value(object == Py_True);
  if (bool truth; numpy_bool(object, truth)) return json::Value(truth);
  if (PyUnicode_Check(object)) {
    std::string text;
    if (utf8_text(object, text)) return json::Value(std::move(text));
  }
  {
    long long number = PyLong_AsLongLong(object);
    if (!(number == -1 && PyErr_Occurred())) {
      if (number >= 0) return json::Value(static_cast<uint64_t>(number));
      return json::Value(static_cast<int64_t>(number));
    }
    PyErr_Clear();
  }
  {
    double number = PyFloat_AsDouble(object);
    if (!(number == -1.0 && PyErr_Occurred())) {
      if (std::isfinite(number)) return json::Value(number);
      return json::Value(nullptr);
    }
    PyErr_Clear();
  }
  if (PyDict_Check(object)) return dict_from_py(object, depth);
  if (PyList_Check(object)) return list_from_py(object, depth);
  return json::Value(nullptr);
}

}  // namespace

PyResult<PyObject*> json_value_to_py(const json::Value& value) { return to_py(value, 0); }

PyResult<json::Value> py_to_json_value(PyObject* object) { return from_py(object, 0); }

}  // namespace quillmere::python
