#include "py_storage.hpp"

#include "binding/methods.hpp"
#include "py_records.hpp"
#include "py_runtime.hpp"

namespace quillmere::python {
namespace {

using storage::LakeFSBackend;
using storage::SqliteBackend;

PyResult<SqliteBackend> open_sqlite(std::optional<std::string> path) {
  auto opened = path ? SqliteBackend::open(*path) : SqliteBackend::in_memory();
  if (!opened) return raise(PyExc_RuntimeError, "Failed to create SQLite backend: " + opened.error().display());
  return std::move(*opened);
}

PyObject* sqlite_in_memory(PyObject*, PyObject*) {
  return guarded([]() -> PyResult<Ref> {
    auto opened = SqliteBackend::in_memory();
    if (!opened) return raise(PyExc_RuntimeError, opened.error().display());
    return create_object(std::move(*opened));
  });
}

// A backend operation as a method whose parameters are the operation's own.
template <auto Operation>
struct Bridge;
template <class Backend, class R, class... Ps, R (Backend::*Operation)(Ps...) const>
struct Bridge<Operation> {
  static auto on_global_runtime(const Backend& backend, Ps... args) {
    return block_on_global((backend.*Operation)(std::forward<Ps>(args)...));
  }
  static auto on_calling_thread(const Backend& backend, Ps... args) {
    return run_on_calling_thread([&] { return (backend.*Operation)(std::forward<Ps>(args)...); });
  }
};

// lakeFS's operations run on GlobalRuntime.
template <auto Operation>
inline constexpr auto on_global_runtime = &Bridge<Operation>::on_global_runtime;

// SQLite's operations run in their blocking forms on the calling thread, as
// the runtime would have run them for a waiting call anyway (see
// SqliteBackend's blocking forms).
template <auto BlockingOperation>
inline constexpr auto on_calling_thread = &Bridge<BlockingOperation>::on_calling_thread;

const char* sqlite_repr(const SqliteBackend&) { return "SqliteBackend()"; }

// From Python the backend always authenticates with Basic over the key pair.
PyResult<LakeFSBackend> make_lakefs(std::string endpoint, std::string repository, std::string branch,
                                    std::string access_key, std::string secret_key) {
  storage::LakeFSConfig config{std::move(endpoint), std::move(repository), std::move(branch),
                               std::move(access_key), std::move(secret_key), std::nullopt};
  if (!or_value_error(LakeFSBackend::check_config(config))) return raised;
  auto made = LakeFSBackend::create(std::move(config));
  if (!made) return raise(PyExc_RuntimeError, made.error().display());
  return std::move(*made);
}

PyResult<std::string> lakefs_flush(const LakeFSBackend& backend) {
  auto flushed = block_on_global(backend.flush());
  if (!flushed) return raised;
  return "Flushed " + std::to_string(flushed->snapshot_count) + " snapshots";
}

}  // namespace

PyResult<std::shared_ptr<const storage::StorageBackend>> core_backend_of(PyObject* object,
                                                                         std::string_view wrong_type) {
  auto sqlite_type = type_object<SqliteBackend>();
  if (!sqlite_type) return raised;
  if (PyObject_TypeCheck(object, *sqlite_type)) {
    auto sqlite = borrow_shared<SqliteBackend>(object);
    if (!sqlite) return raised;
    return std::make_shared<const SqliteBackend>((*sqlite)->connection());
  }
  auto lakefs_type = type_object<LakeFSBackend>();
  if (!lakefs_type) return raised;
  if (PyObject_TypeCheck(object, *lakefs_type)) {
    auto lakefs = borrow_shared<LakeFSBackend>(object);
    if (!lakefs) return raised;
    return std::make_shared<const LakeFSBackend>((*lakefs)->clone());
  }
  return raise(PyExc_TypeError, wrong_type);
}

ClassSlots ClassInfo<SqliteBackend>::slots() {
  static PyMethodDef methods[] = {
      {"in_memory", &sqlite_in_memory, METH_CLASS | METH_NOARGS, "in_memory($cls)\n--\n\n"},
      method<"save", on_calling_thread<&SqliteBackend::save_blocking>, "snapshot">(),
      method<"save_decision", on_calling_thread<&SqliteBackend::save_decision_blocking>, "decision">(),
      method<"load", on_calling_thread<&SqliteBackend::load_blocking>, "snapshot_id">(),
      method<"load_decision", on_calling_thread<&SqliteBackend::load_decision_blocking>, "decision_id">(),
      method<"query", on_calling_thread<&SqliteBackend::query_blocking>, "query">(),
      method<"delete", on_calling_thread<&SqliteBackend::delete_blocking>, "id">(),
      method<"health_check", on_calling_thread<&SqliteBackend::health_check_blocking>>(),
      end_of_methods()};
  return {.tp_new = &constructor<&open_sqlite, "path">, .repr = &representation<&sqlite_repr>, .methods = methods};
}

ClassSlots ClassInfo<LakeFSBackend>::slots() {
  static PyMethodDef methods[] = {
      method<"save", on_global_runtime<&LakeFSBackend::save>, "snapshot">(),
      method<"save_decision", on_global_runtime<&LakeFSBackend::save_decision>, "decision">(),
      method<"load", on_global_runtime<&LakeFSBackend::load>, "id">(),
      method<"load_decision", on_global_runtime<&LakeFSBackend::load_decision>, "id">(),
      method<"delete", on_global_runtime<&LakeFSBackend::delete_>, "id">(),
      method<"health_check", on_global_runtime<&LakeFSBackend::health_check>>(),
      method<"flush", &lakefs_flush>(),
      end_of_methods()};
  return {.tp_new = &constructor<&make_lakefs, "endpoint", "repository", "branch", "access_key", "secret_key">,
          .methods = methods};
}

}  // namespace quillmere::python
