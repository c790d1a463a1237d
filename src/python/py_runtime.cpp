#include "py_runtime.hpp"

#include <atomic>
#include <memory>
#include <mutex>

#include "binding/methods.hpp"
#include "binding/ref.hpp"

namespace quillmere::python {
namespace {

// GlobalRuntime: empty, being set, or set for good. Setters queue on the
// mutex; readers only look at the state word.
enum State : int { kEmpty = 0, kBeingSet = 1, kSet = 2 };
std::atomic<int> global_state{kEmpty};
std::mutex global_setter;
runtime::Runtime* global = nullptr;  // never freed: it lives until the process ends

bool store_global(std::unique_ptr<runtime::Runtime>& built) {
  std::lock_guard lock(global_setter);
  if (global_state.load(std::memory_order_acquire) == kSet) return false;
  global_state.store(kBeingSet, std::memory_order_relaxed);
  global = built.release();
  global_state.store(kSet, std::memory_order_release);
  return true;
}

PyResult<std::nullptr_t> init() {
  if (auto built = init_global_runtime(2); !built) return raised;
  Ref atexit = Ref::steal(PyImport_ImportModule("atexit"));
  if (!atexit) return raise_from_interpreter();
  Ref module = Ref::steal(PyImport_ImportModule("quillmere_ai._core"));
  if (!module) return raise_from_interpreter();
  Ref shutdown = Ref::steal(PyObject_GetAttrString(module.get(), "_shutdown_runtime"));
  if (!shutdown) return raise_from_interpreter();
  // "(O)", not "O": with "O" a tuple would be spread into several arguments.
  Ref registered = Ref::steal(PyObject_CallMethod(atexit.get(), "register", "(O)", shutdown.get()));
  if (!registered) return raise_from_interpreter();
  return nullptr;
}

PyResult<std::nullptr_t> init_with_config(Defaulted<Size> worker_threads) {
  if (auto built = init_global_runtime(worker_threads.value_or(Size{2}).value); !built) return raised;
  return nullptr;
}

bool is_initialized() { return global_state.load(std::memory_order_acquire) == kSet; }

// The runtime lives until the process ends; there is nothing to shut down.
std::nullptr_t shutdown_runtime() { return nullptr; }

}  // namespace

runtime::Runtime* global_runtime() {
  return global_state.load(std::memory_order_acquire) == kSet ? global : nullptr;
}

PyResult<void> init_global_runtime(size_t worker_count) {
  if (worker_count == 0) return raise_internal("Worker threads cannot be set to 0");
  auto built = runtime::Runtime::create({.worker_threads = worker_count});
  if (!built) {
    const runtime::BuildError& error = built.error();
    switch (error.kind) {
      case runtime::BuildError::Kind::Driver:
        return raise(PyExc_RuntimeError, "Failed to initialize async runtime: " + error.message);
      case runtime::BuildError::Kind::InvalidWorkerCount:
        return raise_internal("Worker threads cannot be set to 0");
      case runtime::BuildError::Kind::ThreadStart:
        return raise_internal(error.message);
    }
  }
  // Built first, stored second: a runtime that arrives too late is shut down
  // (its threads stopped and joined) before the call fails.
  if (!store_global(*built)) {
    built->reset();
    return raise(PyExc_RuntimeError, "Global runtime already initialized");
  }
  return {};
}

PyResult<runtime::Runtime*> require_global_runtime() {
  runtime::Runtime* runtime = global_runtime();
  if (!runtime) return raise(PyExc_RuntimeError, "Global runtime not initialized. Call quillmere_ai.init() first");
  return runtime;
}

std::unexpected<Raised> raise_task_failure(const runtime::TaskError& error) { return raise_internal(error.message); }

PyMethodDef runtime_function_init() {
  return function<"init", &init>("init()\n--\n\nInitialize the Quillmere AI library with default configuration");
}
PyMethodDef runtime_function_init_with_config() {
  return function<"init_with_config", &init_with_config, "worker_threads">(
      "init_with_config(worker_threads=2)\n--\n\nInitialize with custom configuration");
}
PyMethodDef runtime_function_is_initialized() {
  return function<"is_initialized", &is_initialized>(
      "is_initialized()\n--\n\nCheck if the runtime is initialized");
}
PyMethodDef runtime_function_shutdown() {
  return function<"_shutdown_runtime", &shutdown_runtime>(
      "_shutdown_runtime()\n--\n\nInternal function to shutdown the runtime (called by atexit)");
}

}  // namespace quillmere::python
