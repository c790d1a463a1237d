#pragma once
// Argument conversions (Python object to core value) and result conversions
// (core value to a new Python object).
//
// Argument<P> says how a parameter of C++ type P is taken from Python: the
// `Holder` keeps what the conversion produced (for a class object: its shared
// borrow, which lasts until the call ends) and `pass` hands it to the core.
#include <Python.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "binding/class_type.hpp"
#include "binding/errors.hpp"
#include "binding/json_convert.hpp"
#include "binding/ref.hpp"

namespace quillmere::python {

// A parameter with a default: empty when the caller left it out.
template <class P>
struct Defaulted {
  std::optional<P> value;
  P value_or(P fallback) const { return value ? *value : std::move(fallback); }
};

template <class P>
struct Argument;

PyResult<std::string> text_from_py(PyObject* object);
PyResult<double> double_from_py(PyObject* object);
PyResult<int64_t> int64_from_py(PyObject* object);
PyResult<uint64_t> uint64_from_py(PyObject* object);
PyResult<size_t> size_from_py(PyObject* object);
float narrow_to_float(double value);

PyResult<float> float32_from_py(PyObject* object);
PyResult<uint32_t> uint32_from_py(PyObject* object);

// A parameter taken by value through one conversion function.
template <class T, PyResult<T> (*Convert)(PyObject*)>
struct ValueArgument {
  using Holder = T;
  static PyResult<Holder> convert(PyObject* o) { return Convert(o); }
  static T pass(Holder& h) { return std::move(h); }
};

// Machine-word sizes (worker counts, buffer sizes).
struct Size {
  size_t value;
};
PyResult<Size> machine_size_from_py(PyObject* object);

template <>
struct Argument<std::string> : ValueArgument<std::string, &text_from_py> {};
template <>
struct Argument<double> : ValueArgument<double, &double_from_py> {};
template <>
struct Argument<float> : ValueArgument<float, &float32_from_py> {};
template <>
struct Argument<int64_t> : ValueArgument<int64_t, &int64_from_py> {};
template <>
struct Argument<uint32_t> : ValueArgument<uint32_t, &uint32_from_py> {};
template <>
struct Argument<uint64_t> : ValueArgument<uint64_t, &uint64_from_py> {};
template <>
struct Argument<Size> : ValueArgument<Size, &machine_size_from_py> {};

template <>
struct Argument<json::Value> : ValueArgument<json::Value, &py_to_json_value> {};

// A raw Python object, passed through untouched (borrowed for the call).
struct AnyObject {
  PyObject* object;
};
template <>
struct Argument<AnyObject> {
  using Holder = AnyObject;
  static PyResult<Holder> convert(PyObject* o) { return AnyObject{o}; }
  static AnyObject pass(Holder& h) { return h; }
};

// A module class object: borrowed shared for the call, passed by reference.
template <BoundClass T>
struct Argument<const T&> {
  using Holder = SharedBorrow<T>;
  static PyResult<Holder> convert(PyObject* o) { return borrow_shared<T>(o); }
  static const T& pass(Holder& h) { return *h; }
};

// A module class object taken by value: a copy of its value is stored.
template <BoundClass T>
struct Argument<T> {
  using Holder = SharedBorrow<T>;
  static PyResult<Holder> convert(PyObject* o) { return borrow_shared<T>(o); }
  static T pass(Holder& h) { return *h; }
};

// None stands for the absent value.
template <class P>
struct Argument<std::optional<P>> {
  using Holder = std::optional<typename Argument<P>::Holder>;
  static PyResult<Holder> convert(PyObject* o) {
    if (o == Py_None) return Holder{};
    auto inner = Argument<P>::convert(o);
    if (!inner) return raised;
    return Holder{std::move(*inner)};
  }
  static std::optional<P> pass(Holder& h) {
    if (!h) return std::nullopt;
    return Argument<P>::pass(*h);
  }
};

// A list or other sequence (but not a str) whose items convert.
template <class P>
struct Argument<std::vector<P>> {
  using Holder = std::vector<typename Argument<P>::Holder>;
  static PyResult<Holder> convert(PyObject* o) {
    if (PyUnicode_Check(o)) return raise(PyExc_TypeError, "a str is not taken as a sequence of items");
    if (!PySequence_Check(o)) return raise_cannot_convert(o, "Sequence");
    Py_ssize_t size = PySequence_Size(o);
    if (size < 0) return raise_from_interpreter();
    Holder items;
    // A list's or tuple's length counts items that exist; any other
    // sequence's __len__ may say what it likes, so the vector grows as the
    // items are read (an error getting one, or MemoryError when memory
    // really runs out) rather than reserving what it claims.
    constexpr Py_ssize_t kUntrustedReserve = 1024;
    bool real = PyList_CheckExact(o) || PyTuple_CheckExact(o);
    items.reserve(static_cast<size_t>(real ? size : std::min(size, kUntrustedReserve)));
    for (Py_ssize_t i = 0; i < size; ++i) {
      Ref item = Ref::steal(PySequence_GetItem(o, i));
      if (!item) return raise_from_interpreter();
      auto converted = Argument<P>::convert(item.get());
      if (!converted) return raised;
      items.push_back(std::move(*converted));
    }
    return items;
  }
  static std::vector<P> pass(Holder& h) {
    std::vector<P> values;
    values.reserve(h.size());
    for (auto& item : h) values.push_back(Argument<P>::pass(item));
    return values;
  }
};

// ---- results -------------------------------------------------------------

PyResult<Ref> to_py(const std::string& text);
PyResult<Ref> to_py(std::string_view text);
inline PyResult<Ref> to_py(const char* text) { return to_py(std::string_view(text)); }
PyResult<Ref> to_py(double number);
PyResult<Ref> to_py(bool flag);
// Any integer type (counts, sizes, indices) as an int, whatever the platform
// calls it: size_t and uint64_t are distinct types on some systems.
template <std::integral I>
  requires(!std::same_as<I, bool>)
PyResult<Ref> to_py(I number) {
  if constexpr (std::is_signed_v<I>) return new_reference(PyLong_FromLongLong(number));
  else return new_reference(PyLong_FromUnsignedLongLong(number));
}
inline PyResult<Ref> to_py(float number) { return to_py(static_cast<double>(number)); }
inline PyResult<Ref> to_py(std::nullptr_t) { return Ref::borrow(Py_None); }
inline PyResult<Ref> to_py(const json::Value& value) { return json_value_to_py(value); }
inline PyResult<Ref> to_py(Ref&& object) { return std::move(object); }

template <BoundClass T>
PyResult<Ref> to_py(T&& value) {
  return create_object<std::decay_t<T>>(std::forward<T>(value));
}
template <BoundClass T>
PyResult<Ref> to_py(const T& value) {
  return create_object<T>(T(value));
}

template <class P>
PyResult<Ref> to_py(const std::optional<P>& value) {
  if (!value) return Ref::borrow(Py_None);
  return to_py(*value);
}

template <class P>
PyResult<Ref> to_py(const std::vector<P>& values) {
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(values.size())));
  if (!list) return raise_from_interpreter();
  for (size_t i = 0; i < values.size(); ++i) {
    auto item = to_py(values[i]);
    if (!item) return raised;
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

// A vector handed over whole: its records move into their objects.
template <class P>
  requires(!std::is_reference_v<P>)
PyResult<Ref> to_py(std::vector<P>&& values) {
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(values.size())));
  if (!list) return raise_from_interpreter();
  for (size_t i = 0; i < values.size(); ++i) {
    auto item = to_py(std::move(values[i]));
    if (!item) return raised;
    PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

template <class P>
PyResult<Ref> to_py(const json::FlatMap<P>& entries) {
  Ref dict = Ref::steal(PyDict_New());
  if (!dict) return raise_from_interpreter();
  for (const auto& [key, entry] : entries) {
    auto item = to_py(entry);
    if (!item) return raised;
    Ref value = std::move(*item);
    Ref name = Ref::steal(PyUnicode_FromStringAndSize(key.data(), static_cast<Py_ssize_t>(key.size())));
    if (!name || PyDict_SetItem(dict.get(), name.get(), value.get()) < 0) return raise_from_interpreter();
  }
  return dict;
}

template <class P>
PyResult<Ref> to_py(PyResult<P>&& result) {
  if (!result) return raised;
  return to_py(std::move(*result));
}

}  // namespace quillmere::python
