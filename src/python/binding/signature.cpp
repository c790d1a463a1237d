#include "binding/signature.hpp"

#include <cstring>
#include <vector>

#include "binding/ref.hpp"

namespace quillmere::python {
namespace {

std::string quoted_list(const std::vector<const char*>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() == 2) out += " and ";
      else if (i + 1 == names.size()) out += ", and ";
      else out += ", ";
    }
    out += "'";
    out += names[i];
    out += "'";
  }
  return out;
}

std::unexpected<Raised> too_many_positional(const CallSignature& signature, Py_ssize_t given) {
  std::string message = signature.callable_name() + " takes ";
  size_t total = signature.parameters.size();
  if (signature.required == total) message += std::to_string(total);
  else message += "from " + std::to_string(signature.required) + " to " + std::to_string(total);
  message += " positional arguments but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
  return raise(PyExc_TypeError, message);
}

// Matches one keyword to its parameter; fails for an unknown or doubled one.
PyResult<void> bind_keyword(const CallSignature& signature, PyObject* name, PyObject* value,
                            std::span<PyObject*> slots) {
  Py_ssize_t size = 0;
  const char* text = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &size) : nullptr;
  if (!text) {
    PyErr_Clear();
    return raise(PyExc_TypeError, signature.callable_name() + " keywords must be strings");
  }
  for (size_t i = 0; i < signature.parameters.size(); ++i) {
    if (std::strlen(signature.parameters[i]) == static_cast<size_t>(size) &&
        std::memcmp(signature.parameters[i], text, static_cast<size_t>(size)) == 0) {
      if (slots[i]) {
        return raise(PyExc_TypeError, signature.callable_name() + " got multiple values for argument '" +
                                          std::string(text, static_cast<size_t>(size)) + "'");
      }
      slots[i] = value;
      return {};
    }
  }
  return raise(PyExc_TypeError, signature.callable_name() + " got an unexpected keyword argument '" +
                                    std::string(text, static_cast<size_t>(size)) + "'");
}

PyResult<void> check_required(const CallSignature& signature, std::span<PyObject*> slots) {
  std::vector<const char*> missing;
  for (size_t i = 0; i < signature.required; ++i) {
    if (!slots[i]) missing.push_back(signature.parameters[i]);
  }
  if (missing.empty()) return {};
  return raise(PyExc_TypeError, signature.callable_name() + " missing " + std::to_string(missing.size()) +
                                    " required positional " + (missing.size() == 1 ? "argument" : "arguments") +
                                    ": " + quoted_list(missing));
}

}  // namespace

std::string CallSignature::callable_name() const {
  std::string name;
  if (class_name) {
    name += class_name;
    name += ".";
  }
  name += function_name;
  name += "()";
  return name;
}

PyResult<void> bind_fastcall(const CallSignature& signature, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames, std::span<PyObject*> slots) {
  if (static_cast<size_t>(nargs) > signature.parameters.size()) return too_many_positional(signature, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<size_t>(i)] = args[i];
  if (kwnames) {
    Py_ssize_t count = PyTuple_Size(kwnames);
    for (Py_ssize_t k = 0; k < count; ++k) {
      PyObject* name = PyTuple_GetItem(kwnames, k);
      if (!name) return raise_from_interpreter();
      if (auto bound = bind_keyword(signature, name, args[nargs + k], slots); !bound) return bound;
    }
  }
  return check_required(signature, slots);
}

PyResult<void> bind_tuple_dict(const CallSignature& signature, PyObject* args, PyObject* kwargs,
                               std::span<PyObject*> slots) {
  Py_ssize_t nargs = args ? PyTuple_Size(args) : 0;
  if (static_cast<size_t>(nargs) > signature.parameters.size()) return too_many_positional(signature, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[static_cast<size_t>(i)] = PyTuple_GetItem(args, i);
  if (kwargs) {
    Py_ssize_t position = 0;
    PyObject *name, *value;
    while (PyDict_Next(kwargs, &position, &name, &value)) {
      if (auto bound = bind_keyword(signature, name, value, slots); !bound) return bound;
    }
  }
  return check_required(signature, slots);
}

}  // namespace quillmere::python
