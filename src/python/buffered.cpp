#include "buffered.hpp"

#include "binding/methods.hpp"
#include "records.hpp"
#include "runtime.hpp"
#include "storage.hpp"

namespace quillmere::python {
namespace {

// Checks run in this order: the arguments, the class of `backend`, the
// runtime, then the buffer size as the core sees it.
// A SqliteBackend shares its connection holder; a LakeFSBackend is copied,
// sharing its client, authentication method and queue.
PyResult<std::shared_ptr<const storage::StorageBackend>> inner_backend(PyObject* backend) {
  auto sqlite_type = type_object<storage::SqliteBackend>();
  if (!sqlite_type) return raised;
  if (PyObject_TypeCheck(backend, *sqlite_type)) {
    auto sqlite = borrow_shared<storage::SqliteBackend>(backend);
    if (!sqlite) return raised;
    return std::make_shared<const storage::SqliteBackend>(**sqlite);
  }
  auto lakefs_type = type_object<storage::LakeFSBackend>();
  if (!lakefs_type) return raised;
  if (PyObject_TypeCheck(backend, *lakefs_type)) {
    auto lakefs = borrow_shared<storage::LakeFSBackend>(backend);
    if (!lakefs) return raised;
    return std::make_shared<const storage::LakeFSBackend>((*lakefs)->clone());
  }
  return raise(PyExc_TypeError, "Invalid backend type");
}

PyResult<BufferedHandle> make_buffered(AnyObject backend, Size buffer_size) {
  auto inner = inner_backend(backend.object);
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
  if (!*saved) return raise(PyExc_RuntimeError, saved->error().display());
  return std::move(**saved);
}

}  // namespace

PyObject* ClassInfo<BufferedHandle>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_buffered, "backend", "buffer_size">(t, a, k);
}
PyMethodDef* ClassInfo<BufferedHandle>::methods() {
  static PyMethodDef table[] = {
      with_doc(method<"save_decision", &save_decision, "decision">(), "Save a decision snapshot"),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<BufferedHandle>::properties() { return nullptr; }

}  // namespace quillmere::python
