#include "binding/errors.hpp"

#include <cstdio>
#include <exception>
#include <new>

#include "binding/ref.hpp"

namespace quillmere::python {

std::unexpected<Raised> raise(PyObject* type, std::string_view message) {
  PyObject* text = PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
  if (!text) return raised;
  PyErr_SetObject(type, text);
  Py_DECREF(text);
  return raised;
}

std::unexpected<Raised> raise_from_interpreter() {
  if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "attempted to fetch exception but none was set");
  return raised;
}

PyObject* internal_failure_type() {
  static PyObject* type = PyErr_NewExceptionWithDoc(
      "quillmere_ai.InternalFailure",
      "Raised when an operation of the native core breaks one of its own invariants.",
      PyExc_BaseException, nullptr);
  return type;
}

std::unexpected<Raised> raise_internal(std::string_view message, std::source_location where) {
  if (message.empty()) message = "internal failure in quillmere_ai";
  // Name the place from the source tree's root, not the build machine's.
  std::string_view file = where.file_name();
  if (size_t root = file.rfind("src/"); root != std::string_view::npos) file.remove_prefix(root);
  std::fprintf(stderr, "quillmere_ai: internal failure at %.*s:%u: %.*s\n", static_cast<int>(file.size()), file.data(),
               static_cast<unsigned>(where.line()), static_cast<int>(message.size()), message.data());
  PyObject* type = internal_failure_type();
  if (!type) return raised;
  return raise(type, message);
}

std::string type_qualname(PyObject* object) {
  Ref name = Ref::steal(PyType_GetQualName(Py_TYPE(object)));
  if (!name) {
    PyErr_Clear();
    return "<unknown>";
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
  if (!text) {
    PyErr_Clear();
    return "<unknown>";
  }
  return std::string(text, static_cast<size_t>(size));
}

std::unexpected<Raised> raise_cannot_convert(PyObject* object, std::string_view target) {
  std::string message = "'" + type_qualname(object) + "' object cannot be converted to '";
  message.append(target);
  message += "'";
  return raise(PyExc_TypeError, message);
}

std::unexpected<Raised> wrap_argument_error(const char* name) {
  if (!PyErr_Occurred()) return raise_from_interpreter();
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return raised;
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback) PyException_SetTraceback(value, traceback);
  Ref cause = Ref::steal(value);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  Ref cause_text = Ref::steal(PyObject_Str(cause.get()));
  if (!cause_text) return raised;
  Ref message = Ref::steal(PyUnicode_FromFormat("argument '%s': %U", name, cause_text.get()));
  if (!message) return raised;
  Ref wrapped = Ref::steal(PyObject_CallFunctionObjArgs(PyExc_TypeError, message.get(), nullptr));
  if (!wrapped) return raised;
  PyException_SetCause(wrapped.get(), cause.release());
  PyErr_SetObject(PyExc_TypeError, wrapped.get());
  return raised;
}

void report_escaped_exception() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& error) {
    raise_internal(error.what());
  } catch (...) {
    raise_internal("unknown C++ exception");
  }
}

}  // namespace quillmere::python
