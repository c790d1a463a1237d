#include "binding/convert.hpp"

namespace quillmere::python {

PyResult<std::string> text_from_py(PyObject* object) {
  if (!PyUnicode_Check(object)) return raise_cannot_convert(object, "str");
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);  // UnicodeEncodeError for lone surrogates
  if (!utf8) return raise_from_interpreter();
  return std::string(utf8, static_cast<size_t>(size));
}

PyResult<double> double_from_py(PyObject* object) {
  double value = PyFloat_AsDouble(object);
  if (value == -1.0 && PyErr_Occurred()) return raised;
  return value;
}

PyResult<int64_t> int64_from_py(PyObject* object) {
  long long value = PyLong_AsLongLong(object);
  if (value == -1 && PyErr_Occurred()) return raised;
  return static_cast<int64_t>(value);
}

PyResult<uint64_t> uint64_from_py(PyObject* object) {
  Ref number = Ref::steal(PyNumber_Index(object));
  if (!number) return raised;
  unsigned long long value = PyLong_AsUnsignedLongLong(number.get());
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return raised;
  return static_cast<uint64_t>(value);
}

PyResult<size_t> size_from_py(PyObject* object) {
  Ref number = Ref::steal(PyNumber_Index(object));
  if (!number) return raised;
  size_t value = PyLong_AsSize_t(number.get());
  if (value == static_cast<size_t>(-1) && PyErr_Occurred()) return raised;
  return value;
}

PyResult<float> float32_from_py(PyObject* object) {
  auto wide = double_from_py(object);
  if (!wide) return raised;
  return narrow_to_float(*wide);
}

PyResult<uint32_t> uint32_from_py(PyObject* object) {
  auto wide = int64_from_py(object);
  if (!wide) return raised;
  if (*wide < 0 || *wide > static_cast<int64_t>(UINT32_MAX)) {
    return raise(PyExc_OverflowError, "out of range integral type conversion attempted");
  }
  return static_cast<uint32_t>(*wide);
}

PyResult<Size> machine_size_from_py(PyObject* object) {
  auto size = size_from_py(object);
  if (!size) return raised;
  return Size{*size};
}

// Round to the nearest float; beyond the float range the value becomes
// infinite (a plain cast would be undefined there).
float narrow_to_float(double value) {
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
    // Halfway between FLT_MAX and the next (unrepresentable) power rounds up.
    constexpr double kOverflowThreshold = 3.4028235677973366e38;
    if (std::fabs(value) >= kOverflowThreshold) return std::copysign(INFINITY, static_cast<float>(value > 0 ? 1 : -1));
    return std::copysign(FLT_MAX, static_cast<float>(value > 0 ? 1 : -1));
  }
  return static_cast<float>(value);
}

PyResult<Ref> to_py(const std::string& text) { return to_py(std::string_view(text)); }

PyResult<Ref> to_py(std::string_view text) {
  return new_reference(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyResult<Ref> to_py(double number) { return new_reference(PyFloat_FromDouble(number)); }

PyResult<Ref> to_py(bool flag) { return Ref::steal(PyBool_FromLong(flag)); }

}  // namespace quillmere::python
