#include "storage.hpp"

#include "binding/methods.hpp"
#include "records.hpp"
#include "runtime.hpp"

namespace quillmere::python {
namespace {

using records::DecisionSnapshot;
using records::Snapshot;
using records::SnapshotQuery;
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

PyResult<std::string> save(const SqliteBackend& backend, const Snapshot& snapshot) {
  return block_on_global(backend.save(snapshot));
}
PyResult<std::string> save_decision(const SqliteBackend& backend, const DecisionSnapshot& decision) {
  return block_on_global(backend.save_decision(decision));
}
PyResult<Snapshot> load(const SqliteBackend& backend, std::string snapshot_id) {
  return block_on_global(backend.load(std::move(snapshot_id)));
}
PyResult<DecisionSnapshot> load_decision(const SqliteBackend& backend, std::string decision_id) {
  return block_on_global(backend.load_decision(std::move(decision_id)));
}
PyResult<std::vector<Snapshot>> query(const SqliteBackend& backend, const SnapshotQuery& filter) {
  return block_on_global(backend.query(filter));
}
PyResult<bool> delete_snapshot(const SqliteBackend& backend, std::string id) {
  return block_on_global(backend.delete_(std::move(id)));
}
PyResult<bool> health_check(const SqliteBackend& backend) { return block_on_global(backend.health_check()); }

const char* sqlite_repr(const SqliteBackend&) { return "SqliteBackend()"; }

}  // namespace

PyObject* ClassInfo<SqliteBackend>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&open_sqlite, "path">(t, a, k);
}
PyMethodDef* ClassInfo<SqliteBackend>::methods() {
  static PyMethodDef table[] = {
      {"in_memory", &sqlite_in_memory, METH_CLASS | METH_NOARGS, "in_memory($cls)\n--\n\n"},
      method<"save", &save, "snapshot">(),
      method<"save_decision", &save_decision, "decision">(),
      method<"load", &load, "snapshot_id">(),
      method<"load_decision", &load_decision, "decision_id">(),
      method<"query", &query, "query">(),
      method<"delete", &delete_snapshot, "id">(),
      method<"health_check", &health_check>(),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<SqliteBackend>::properties() { return nullptr; }
PyObject* ClassInfo<SqliteBackend>::repr(PyObject* self) { return representation<&sqlite_repr>(self); }

}  // namespace quillmere::python
