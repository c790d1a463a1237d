#include "py_buffered.hpp"

#include "binding/methods.hpp"
#include "py_records.hpp"
#include "py_runtime.hpp"
#include "py_storage.hpp"

namespace quillmere::python {
namespace {

// Checks run in this order: the arguments, the class of `backend`, the
// runtime, then the buffer size as the core sees it.
PyResult<BufferedHandle> make_buffered(AnyObject backend, Size buffer_size) {
  auto inner = core_backend_of(backend.object, "Invalid backend type");
  if (!inner) return raised;
  auto runtime = require_global_runtime();
  if (!runtime) return raised;
  auto made = storage::BufferedBackend::create(std::move(*inner), buffer_size.value, **runtime);
  if (!made) return raise_internal(made.error());
  return BufferedHandle{std::move(*made)};
}

// Saved on the calling thread when the writer is idle, through the writer
// otherwise; either way the call returns once the decision is stored.
PyResult<std::string> save_decision(const BufferedHandle& handle, const records::DecisionSnapshot& decision) {
  std::shared_ptr<storage::BufferedBackend> backend = handle.backend;  // kept for the call
  if (!require_global_runtime()) return raised;
  std::optional<storage::StorageResult<std::string>> saved = backend->save_decision_now(decision);
  if (!saved) return block_on_global(backend->save_decision(decision));
  return or_runtime_error(std::move(*saved));
}

}  // namespace

ClassSlots ClassInfo<BufferedHandle>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"save_decision", &save_decision, "decision">(), "Save a decision snapshot"),
      end_of_methods()};
  return {.tp_new = &constructor<&make_buffered, "backend", "buffer_size">, .methods = methods};
}

}  // namespace quillmere::python
