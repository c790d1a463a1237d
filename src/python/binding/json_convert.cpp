#include "binding/json_convert.hpp"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "binding/ref.hpp"
#include "records/json_form.hpp"

namespace quillmere::python {
namespace {

PyResult<Ref> to_py(const json::Value& value, int depth);

PyResult<Ref> array_to_py(const json::Array& array, int depth) {
  Ref list = Ref::steal(PyList_New(0));
  if (!list) return raise_from_interpreter();
  for (const json::Value& item : array) {
    auto converted = to_py(item, depth + 1);
    if (!converted) return raised;
    if (PyList_Append(list.get(), converted->get()) < 0) return raise_from_interpreter();
  }
  return list;
}

PyResult<Ref> object_to_py(const json::Object& object, int depth) {
  Ref dict = Ref::steal(PyDict_New());
  if (!dict) return raise_from_interpreter();
  for (const auto& [key, item] : object) {
    auto converted = to_py(item, depth + 1);
    if (!converted) return raised;
    Ref name = Ref::steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (!name || PyDict_SetItem(dict.get(), name.get(), converted->get()) < 0) return raise_from_interpreter();
  }
  return dict;
}

PyResult<Ref> to_py(const json::Value& value, int depth) {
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
  return new_reference(result);
}

// A probe that fails with one of the errors it is known to cause (the object
// is not of that kind) leaves no error behind and returns true. Any other
// error, such as an interrupt or a failure raised by the object's own hook,
// stays pending and the probe returns false for the caller to propagate.
bool clear_if(PyObject* expected, PyObject* also = nullptr) {
  if (PyErr_ExceptionMatches(expected) || (also && PyErr_ExceptionMatches(also))) {
    PyErr_Clear();
    return true;
  }
  return false;
}

enum class Probe { No, Yes, Error };

// NumPy's boolean scalar, recognised by its type's module and name so that
// NumPy need not be imported.
Probe numpy_bool(PyObject* object, bool& truth) {
  PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(object));
  auto named = [type](const char* attribute, std::initializer_list<const char*> names) {
    Ref text = Ref::steal(PyObject_GetAttrString(type, attribute));
    if (!text) return clear_if(PyExc_AttributeError) ? Probe::No : Probe::Error;
    if (!PyUnicode_Check(text.get())) return Probe::No;
    for (const char* name : names) {
      if (PyUnicode_CompareWithASCIIString(text.get(), name) == 0) return Probe::Yes;
    }
    return Probe::No;
  };
  if (Probe module = named("__module__", {"numpy"}); module != Probe::Yes) return module;
  if (Probe name = named("__name__", {"bool_", "bool"}); name != Probe::Yes) return name;
  Ref method = Ref::steal(PyObject_GetAttrString(type, "__bool__"));
  if (!method) return clear_if(PyExc_AttributeError) ? Probe::No : Probe::Error;
  Ref result = Ref::steal(PyObject_CallFunctionObjArgs(method.get(), object, nullptr));
  // A failed call fails the test, unless it is an interrupt or memory ran out.
  if (!result) {
    return !PyErr_ExceptionMatches(PyExc_MemoryError) && clear_if(PyExc_Exception) ? Probe::No : Probe::Error;
  }
  if (!PyBool_Check(result.get())) return Probe::No;
  truth = result.get() == Py_True;
  return Probe::Yes;
}

// A str as UTF-8; a lone surrogate answers No.
Probe utf8_text(PyObject* object, std::string& text) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
  if (!utf8) return clear_if(PyExc_UnicodeEncodeError) ? Probe::No : Probe::Error;
  text.assign(utf8, static_cast<size_t>(size));
  return Probe::Yes;
}

json::Value integer(long long number) {
  if (number >= 0) return json::Value(static_cast<uint64_t>(number));
  return json::Value(static_cast<int64_t>(number));
}

json::Value finite_or_null(double number) { return std::isfinite(number) ? json::Value(number) : json::Value(nullptr); }

// An int, or an object with __index__, in the signed 64-bit range.
Probe integer_probe(PyObject* object, json::Value& out) {
  long long number = PyLong_AsLongLong(object);
  if (number == -1 && PyErr_Occurred()) {
    return clear_if(PyExc_TypeError, PyExc_OverflowError) ? Probe::No : Probe::Error;
  }
  out = integer(number);
  return Probe::Yes;
}

// A float, an int that fits a double, or an object with __float__ or __index__.
Probe float_probe(PyObject* object, json::Value& out) {
  double number = PyFloat_AsDouble(object);
  if (number == -1.0 && PyErr_Occurred()) {
    return clear_if(PyExc_TypeError, PyExc_OverflowError) ? Probe::No : Probe::Error;
  }
  out = finite_or_null(number);
  return Probe::Yes;
}

PyResult<json::Value> from_py(PyObject* object, int depth);

// A dict or list about to open one more level than a stored record can read back.
PyResult<json::Value> refuse_depth() {
  return raise(PyExc_ValueError, "value nested more than " + std::to_string(records::kMaxValueLevels) +
                                     " levels deep (the most a stored record reads back), or it contains itself");
}

PyResult<json::Value> dict_from_py(PyObject* dict, int depth) {
  if (depth >= records::kMaxValueLevels) return refuse_depth();
  json::Object result;
  Py_ssize_t size_at_start = PyDict_Size(dict);
  // A dict's keys come in insertion order, not in the object's: they are
  // appended as they come and sorted once when the appender finishes.
  result.reserve(static_cast<size_t>(size_at_start));
  json::Object::Appender members(result);
  Py_ssize_t position = 0;
  Py_ssize_t visited = 0;
  PyObject *key, *item;
  while (PyDict_Next(dict, &position, &key, &item)) {
    // The interpreter's own texts and exception for a dict changed under iteration.
    if (++visited > size_at_start) return raise(PyExc_RuntimeError, "dictionary keys changed during iteration");
    std::string name;
    if (!PyUnicode_Check(key)) continue;
    Probe text = utf8_text(key, name);
    if (text == Probe::Error) return raised;
    if (text == Probe::No) continue;
    // The value's conversion may run Python code that changes the dict.
    Ref keep_item = Ref::borrow(item);
    Ref keep_key = Ref::borrow(key);
    auto converted = from_py(item, depth + 1);
    if (!converted) return raised;
    members.add(std::move(name)) = std::move(*converted);
    if (PyDict_Size(dict) != size_at_start) {
      return raise(PyExc_RuntimeError, "dictionary changed size during iteration");
    }
  }
  members.finish();
  return json::Value(std::move(result));
}

PyResult<json::Value> list_from_py(PyObject* list, int depth) {
  if (depth >= records::kMaxValueLevels) return refuse_depth();
  json::Array result;
  Py_ssize_t length_at_start = PyList_Size(list);
  // The list's own length (not a __len__ that could lie), so at most what it holds.
  if (length_at_start > 0) result.reserve(static_cast<size_t>(length_at_start));
  for (Py_ssize_t i = 0; i < length_at_start && i < PyList_Size(list); ++i) {
    Ref item = Ref::borrow(PyList_GetItem(list, i));
    if (!item) return raise_from_interpreter();
    auto converted = from_py(item.get(), depth + 1);
    if (!converted) return raised;
    result.push_back(std::move(*converted));
  }
  return json::Value(std::move(result));
}

// Subclasses of the built-in types and other objects: every test in its order.
PyResult<json::Value> from_py_probing(PyObject* object, int depth) {
  bool truth = false;
  switch (numpy_bool(object, truth)) {
    case Probe::Yes: return json::Value(truth);
    case Probe::Error: return raised;
    case Probe::No: break;
  }
  if (PyUnicode_Check(object)) {
    std::string text;
    switch (utf8_text(object, text)) {
      case Probe::Yes: return json::Value(std::move(text));
      case Probe::Error: return raised;
      case Probe::No: break;
    }
  }
  json::Value number;
  for (auto probe : {integer_probe, float_probe}) {
    switch (probe(object, number)) {
      case Probe::Yes: return number;
      case Probe::Error: return raised;
      case Probe::No: break;
    }
  }
  if (PyDict_Check(object)) return dict_from_py(object, depth);
  if (PyList_Check(object)) return list_from_py(object, depth);
  return json::Value(nullptr);
}

PyResult<json::Value> from_py(PyObject* object, int depth) {
  // The exact built-in types first: each passes only its own test, so they
  // need none of the probes that the other objects go through.
  if (object == Py_None) return json::Value(nullptr);
  if (PyBool_Check(object)) return json::Value(object == Py_True);  // bool has no subclasses
  if (PyUnicode_CheckExact(object)) {
    std::string text;
    switch (utf8_text(object, text)) {
      case Probe::Yes: return json::Value(std::move(text));
      case Probe::Error: return raised;
      case Probe::No: return json::Value(nullptr);  // neither a number nor a container
    }
  }
  if (PyLong_CheckExact(object)) {
    int overflow = 0;
    long long number = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow == 0 && !(number == -1 && PyErr_Occurred())) return integer(number);
    if (PyErr_Occurred()) return raised;
    json::Value wide;
    if (float_probe(object, wide) == Probe::Error) return raised;
    return wide;  // null when it fits no double either
  }
  if (PyFloat_CheckExact(object)) return finite_or_null(PyFloat_AsDouble(object));
  if (PyDict_CheckExact(object)) return dict_from_py(object, depth);
  if (PyList_CheckExact(object)) return list_from_py(object, depth);
  return from_py_probing(object, depth);
}

}  // namespace

PyResult<Ref> json_value_to_py(const json::Value& value) { return to_py(value, 0); }

Ref json_value_or_none(const json::Value& value) {
  auto object = to_py(value, 0);
  if (object) return std::move(*object);
  PyErr_Clear();
  return Ref::borrow(Py_None);
}

PyResult<json::Value> py_to_json_value(PyObject* object) { return from_py(object, 0); }

}  // namespace quillmere::python
