#include "storage.hpp"

#include "binding/methods.hpp"
#include "records.hpp"
#include "runtime.hpp"

namespace quillmere::python {
namespace {

using records::DecisionSnapshot;
using records::Snapshot;
using records::SnapshotQuery;
using storage::LakeFSBackend;
using storage::SqliteBackend;

PyResult<SqliteBackend> open_sqlite(std::optional<std::string> path) {
  auto opened = path ? SqliteBackend::open(*path) : SqliteBackend::in_memory();
  if (!opened) return raise(PyExc_RuntimeError, "Failed to create SQLite backend: " + opened.error().display());
  return std::move(*opened);
}

PyObject* sqlite_in_memory(PyObject*, PyObject*) {
  return guarded([]() -> PyResult<PyObject*> {
    auto opened = SqliteBackend::in_memory();
    if (!opened) return raise(PyExc_RuntimeError, opened.error().display());
    return create_object(std::move(*opened));
  });
}

// SQLite's operations run on the calling thread, as the runtime would have
// run them for a waiting call anyway (see SqliteBackend's blocking forms).
PyResult<std::string> sqlite_save(const SqliteBackend& backend, const Snapshot& snapshot) {
  return run_on_calling_thread([&] { return backend.save_blocking(snapshot); });
}
PyResult<std::string> sqlite_save_decision(const SqliteBackend& backend, const DecisionSnapshot& decision) {
  return run_on_calling_thread([&] { return backend.save_decision_blocking(decision); });
}
PyResult<Snapshot> sqlite_load(const SqliteBackend& backend, std::string snapshot_id) {
  return run_on_calling_thread([&] { return backend.load_blocking(snapshot_id); });
}
PyResult<DecisionSnapshot> sqlite_load_decision(const SqliteBackend& backend, std::string decision_id) {
  return run_on_calling_thread([&] { return backend.load_decision_blocking(decision_id); });
}
PyResult<std::vector<Snapshot>> sqlite_query(const SqliteBackend& backend, const SnapshotQuery& filter) {
  return run_on_calling_thread([&] { return backend.query_blocking(filter); });
}
PyResult<bool> sqlite_delete(const SqliteBackend& backend, std::string id) {
  return run_on_calling_thread([&] { return backend.delete_blocking(id); });
}
PyResult<bool> sqlite_health_check(const SqliteBackend& backend) {
  return run_on_calling_thread([&] { return backend.health_check_blocking(); });
}

// lakeFS's operations, each run on GlobalRuntime.
PyResult<std::string> lakefs_save(const LakeFSBackend& backend, const Snapshot& snapshot) {
  return block_on_global(backend.save(snapshot));
}
PyResult<std::string> lakefs_save_decision(const LakeFSBackend& backend, const DecisionSnapshot& decision) {
  return block_on_global(backend.save_decision(decision));
}
PyResult<Snapshot> lakefs_load(const LakeFSBackend& backend, std::string snapshot_id) {
  return block_on_global(backend.load(std::move(snapshot_id)));
}
PyResult<DecisionSnapshot> lakefs_load_decision(const LakeFSBackend& backend, std::string decision_id) {
  return block_on_global(backend.load_decision(std::move(decision_id)));
}
PyResult<bool> lakefs_delete(const LakeFSBackend& backend, std::string id) {
  return block_on_global(backend.delete_(std::move(id)));
}
PyResult<bool> lakefs_health_check(const LakeFSBackend& backend) { return block_on_global(backend.health_check()); }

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

PyObject* ClassInfo<SqliteBackend>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&open_sqlite, "path">(t, a, k);
}
PyMethodDef* ClassInfo<SqliteBackend>::methods() {
  static PyMethodDef table[] = {
      {"in_memory", &sqlite_in_memory, METH_CLASS | METH_NOARGS, "in_memory($cls)\n--\n\n"},
      method<"save", &sqlite_save, "snapshot">(),
      method<"save_decision", &sqlite_save_decision, "decision">(),
      method<"load", &sqlite_load, "snapshot_id">(),
      method<"load_decision", &sqlite_load_decision, "decision_id">(),
      method<"query", &sqlite_query, "query">(),
      method<"delete", &sqlite_delete, "id">(),
      method<"health_check", &sqlite_health_check>(),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<SqliteBackend>::properties() { return nullptr; }
PyObject* ClassInfo<SqliteBackend>::repr(PyObject* self) { return representation<&sqlite_repr>(self); }

PyObject* ClassInfo<LakeFSBackend>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_lakefs, "endpoint", "repository", "branch", "access_key", "secret_key">(t, a, k);
}
PyMethodDef* ClassInfo<LakeFSBackend>::methods() {
  static PyMethodDef table[] = {
      method<"save", &lakefs_save, "snapshot">(),
      method<"save_decision", &lakefs_save_decision, "decision">(),
      method<"load", &lakefs_load, "id">(),
      method<"load_decision", &lakefs_load_decision, "id">(),
      method<"delete", &lakefs_delete, "id">(),
      method<"health_check", &lakefs_health_check>(),
      method<"flush", &lakefs_flush>(),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<LakeFSBackend>::properties() { return nullptr; }

}  // namespace quillmere::python
