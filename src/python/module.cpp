// The module's entry point: refuses a second interpreter, makes the module
// object once and fills it with the classes, functions and attributes.
#include <Python.h>

#include <atomic>

#include "binding/errors.hpp"
#include "binding/module_add.hpp"
#include "binding/ref.hpp"
#include "py_buffered.hpp"
#include "py_client.hpp"
#include "py_cost.hpp"
#include "py_drift.hpp"
#include "py_parts.hpp"
#include "py_records.hpp"
#include "py_replay.hpp"
#include "py_runtime.hpp"
#include "py_sanitizer.hpp"
#include "py_storage.hpp"
#include "py_tokens.hpp"

namespace quillmere::python {
namespace {

std::atomic<int64_t> first_interpreter{-1};
std::atomic<PyObject*> module_object{nullptr};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_core", "Quillmere AI Python module", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

PyResult<void> add_package_attributes(PyObject* module) {
  for (auto [name, value] : {std::pair{"__version__", "2.5.2"}, std::pair{"__author__", "Quillmere AI Team"}}) {
    Ref text = Ref::steal(PyUnicode_FromString(value));
    if (!text) return raise_from_interpreter();
    if (auto added = add_to_module(module, name, text.get()); !added) return added;
  }
  return {};
}

// Everything the module holds, in the order of its __all__. The result
// classes that only methods hand out are not listed: their types are made
// on first use.
PyResult<void> (*const kRegistrations[])(PyObject*) = {
    &add_class<records::Scorecard>,
    &add_class<records::ExperimentMetadata>,
    &add_class<records::AgentMetadata>,
    &add_class<records::ToolCallMetadata>,
    &add_class<records::HardwareMetadata>,
    &add_class<records::DataRef>,
    &add_class<records::Input>,
    &add_class<records::Output>,
    &add_class<records::ModelParameters>,
    &add_class<records::ExecutionContext>,
    &add_class<records::DecisionSnapshot>,
    &add_class<records::Snapshot>,
    &add_class<storage::SqliteBackend>,
    &add_class<storage::LakeFSBackend>,
    &add_class<BufferedHandle>,
    &add_class<drift::DriftCalculator>,
    &add_class<cost::CostCalculator>,
    &add_class<sanitizer::Sanitizer>,
    &add_class<replay::ReplayEngine>,
    &add_class<replay::ReplayPolicy>,
    &add_class<records::SnapshotQuery>,
    &add_class<client::QuillmereClient>,
    &add_class<client::ValidatedClient>,
    &add_function<&runtime_function_init>,
    &add_function<&runtime_function_init_with_config>,
    &add_function<&runtime_function_is_initialized>,
    &add_function<&runtime_function_shutdown>,
    &add_function<&tokens_function_count>,
    &add_function<&tokens_function_count_batch>,
    &add_package_attributes,
};

// Registration stops at the first failure, which becomes the import error.
PyResult<void> module_body(PyObject* module) {
  for (auto add : kRegistrations) {
    if (auto added = add(module); !added) return added;
  }
  return {};
}

PyResult<Ref> enter() {
  int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (interpreter == -1) return raise_from_interpreter();
  int64_t expected = -1;
  if (!first_interpreter.compare_exchange_strong(expected, interpreter) && expected != interpreter) {
    return raise(PyExc_ImportError,
                 "quillmere_ai._core does not support sub-interpreters: it is already loaded in another interpreter "
                 "of this process");
  }
  if (PyObject* existing = module_object.load(std::memory_order_acquire)) return Ref::borrow(existing);

  Ref module = Ref::steal(PyModule_Create(&module_definition));
  if (!module) return raise_from_interpreter();
  if (auto filled = module_body(module.get()); !filled) return raised;

  PyObject* stored = nullptr;
  if (module_object.compare_exchange_strong(stored, module.get(), std::memory_order_release,
                                            std::memory_order_acquire)) {
    Py_INCREF(module.get());  // one reference for the cell, one for the importer
    return module;
  }
  return Ref::borrow(stored);
}

}  // namespace
}  // namespace quillmere::python

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__core(void) {
  return quillmere::python::guarded([] { return quillmere::python::enter(); });
}
