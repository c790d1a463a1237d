#pragma once
// The process-wide runtime (GlobalRuntime) and the bridge that runs an
// asynchronous core operation to completion for a waiting Python call.
//
// The calling thread keeps the interpreter lock while it waits: the runtime's
// threads never touch Python objects, so nothing can deadlock on it.
#include <Python.h>

#include <string>
#include <type_traits>

#include "binding/errors.hpp"
#include "runtime/runtime.hpp"
#include "util/result.hpp"

namespace quillmere::python {

// The runtime once init() or init_with_config() stored it; null before.
runtime::Runtime* global_runtime();

PyResult<void> init_global_runtime(size_t worker_count);

// RuntimeError "Global runtime not initialized. ..." unless the runtime is set.
PyResult<runtime::Runtime*> require_global_runtime();

// A task failure (an exception escaped it) is a broken invariant.
std::unexpected<Raised> raise_task_failure(const runtime::TaskError& error);

namespace detail {
// What a task's value gives a Python call: the value itself, or for a core
// result the value it holds.
template <class T>
struct BridgedValue {
  using Type = T;
  static constexpr bool is_result = false;
};
template <class T, class E>
struct BridgedValue<Result<T, E>> {
  using Type = T;
  static constexpr bool is_result = true;
};
}  // namespace detail

// Runs `operation` on GlobalRuntime. When it yields a core result, its error
// value becomes RuntimeError carrying the error's display text; an operation
// without errors of its own gives its value. Before init() the operation is
// released without running.
template <class T>
PyResult<typename detail::BridgedValue<T>::Type> block_on_global(runtime::Task<T> operation) {
  auto runtime = require_global_runtime();
  if (!runtime) return raised;
  auto outcome = (*runtime)->block_on(std::move(operation));
  if (!outcome) return raise_task_failure(outcome.error());
  if constexpr (detail::BridgedValue<T>::is_result) {
    return or_runtime_error(std::move(*outcome));
  } else {
    return std::move(*outcome);
  }
}

// Runs the blocking form of an operation on the calling thread (the table
// in runtime/runtime.hpp says why); the runtime must have been
// initialised all the same, and an error value is raised as the bridge does.
template <class Run>
auto run_on_calling_thread(Run run) -> PyResult<typename std::invoke_result_t<Run&>::value_type> {
  if (!require_global_runtime()) return raised;
  return or_runtime_error(run());
}

// The module functions init, init_with_config, is_initialized, _shutdown_runtime.
PyMethodDef runtime_function_init();
PyMethodDef runtime_function_init_with_config();
PyMethodDef runtime_function_is_initialized();
PyMethodDef runtime_function_shutdown();

}  // namespace quillmere::python
