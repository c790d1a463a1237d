#pragma once
// How failures travel through the binding layer. A Python exception is set on
// the spot and `Raised` carries the fact up to the entry point, which returns
// the interpreter's failure marker. C++ exceptions never cross an entry point:
// `guarded` turns them into Python exceptions.
#include <Python.h>

#include <expected>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include "binding/ref.hpp"
#include "util/result.hpp"

namespace quillmere::python {

struct Raised {};
template <class T>
using PyResult = Result<T, Raised>;
inline constexpr auto raised = std::unexpected<Raised>(Raised{});

// Sets `type` with `message` as the single argument; always returns `raised`.
std::unexpected<Raised> raise(PyObject* type, std::string_view message);

// For interpreter calls that reported failure: keeps the error they set, or
// sets SystemError when they set none.
std::unexpected<Raised> raise_from_interpreter();

// Takes over the new reference an interpreter call returned, or reports the
// failure that it signalled by returning null.
inline PyResult<Ref> new_reference(PyObject* made) {
  if (!made) return raise_from_interpreter();
  return Ref::steal(made);
}

// A broken invariant inside a call: reports the text and place to standard
// error, then raises the internal-failure exception (derived from
// BaseException, so `except Exception` does not swallow it).
std::unexpected<Raised> raise_internal(std::string_view message,
                                       std::source_location where = std::source_location::current());

// "'{type}' object cannot be converted to '{target}'" as TypeError.
std::unexpected<Raised> raise_cannot_convert(PyObject* object, std::string_view target);

// Wraps a pending TypeError from converting argument `name` into
// TypeError "argument '{name}': {message}" caused by the original; other
// pending errors stay as they are.
std::unexpected<Raised> wrap_argument_error(const char* name);

// A core result with its error raised as `type`, with the error's display text.
template <class T, class E>
PyResult<T> or_raise(PyObject* type, Result<T, E>&& result) {
  if (!result) return raise(type, result.error().display());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// A core result whose error is the caller's fault (a refused argument, a
// search that could not finish) as ValueError.
template <class T, class E>
PyResult<T> or_value_error(Result<T, E>&& result) {
  return or_raise(PyExc_ValueError, std::move(result));
}

// A core result whose error is the operation's own (storage, network) as
// RuntimeError, as every bridged call raises it.
template <class T, class E>
PyResult<T> or_runtime_error(Result<T, E>&& result) {
  return or_raise(PyExc_RuntimeError, std::move(result));
}

// The qualified name of an object's type ("<unknown>" if unreadable).
std::string type_qualname(PyObject* object);

// The internal-failure exception class, made on first use.
PyObject* internal_failure_type();

// Runs an entry point's body; a C++ exception escaping it becomes a Python
// exception (MemoryError for bad_alloc, the internal-failure exception else).
template <class Body>
PyObject* guarded(Body&& body) noexcept;

void report_escaped_exception() noexcept;

template <class Body>
PyObject* guarded(Body&& body) noexcept {
  try {
    PyResult<Ref> result = body();
    return result ? result->release() : nullptr;
  } catch (...) {
    report_escaped_exception();
    return nullptr;
  }
}

}  // namespace quillmere::python
