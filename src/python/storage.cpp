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

// The storage methods that both backends offer, each run on GlobalRuntime.
template <class Backend>
PyResult<std::string> save(const Backend& backend, const Snapshot& snapshot) {
  return block_on_global(backend.save(snapshot));
}
template <class Backend>
PyResult<std::string> save_decision(const Backend& backend, const DecisionSnapshot& decision) {
  return block_on_global(backend.save_decision(decision));
}
template <class Backend>
PyResult<Snapshot> load(const Backend& backend, std::string snapshot_id) {
  return block_on_global(backend.load(std::move(snapshot_id)));
}
template <class Backend>
PyResult<DecisionSnapshot> load_decision(const Backend& backend, std::string decision_id) {
  return block_on_global(backend.load_decision(std::move(decision_id)));
}
template <class Backend>
PyResult<bool> delete_snapshot(const Backend& backend, std::string id) {
  return block_on_global(backend.delete_(std::move(id)));
}
template <class Backend>
PyResult<bool> health_check(const Backend& backend) {
  return block_on_global(backend.health_check());
}
PyResult<std::vector<Snapshot>> query(const SqliteBackend& backend, const SnapshotQuery& filter) {
  return block_on_global(backend.query(filter));
}

const char* sqlite_repr(const SqliteBackend&) { return "SqliteBackend()"; }

// From Python the backend always authenticates with Basic over the key pair.
PyResult<LakeFSBackend> make_lakefs(std::string endpoint, std::string repository, std::string branch,
                                    std::string access_key, std::string secret_key) {
  auto made = LakeFSBackend::create({std::move(endpoint), std::move(repository), std::move(branch),
                                     std::move(access_key), std::move(secret_key), std::nullopt});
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
      method<"save", &save<SqliteBackend>, "snapshot">(),
      method<"save_decision", &save_decision<SqliteBackend>, "decision">(),
      method<"load", &load<SqliteBackend>, "snapshot_id">(),
      method<"load_decision", &load_decision<SqliteBackend>, "decision_id">(),
      method<"query", &query, "query">(),
      method<"delete", &delete_snapshot<SqliteBackend>, "id">(),
      method<"health_check", &health_check<SqliteBackend>>(),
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
      method<"save", &save<LakeFSBackend>, "snapshot">(),
      method<"save_decision", &save_decision<LakeFSBackend>, "decision">(),
      method<"load", &load<LakeFSBackend>, "id">(),
      method<"load_decision", &load_decision<LakeFSBackend>, "id">(),
      method<"delete", &delete_snapshot<LakeFSBackend>, "id">(),
      method<"health_check", &health_check<LakeFSBackend>>(),
      method<"flush", &lakefs_flush>(),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<LakeFSBackend>::properties() { return nullptr; }

}  // namespace quillmere::python
