#pragma once
// Python classes of the storage backends, and the one way from such an
// object to the core backend that a replay engine or a buffered backend uses.
#include <Python.h>

#include <memory>
#include <string_view>

#include "binding/class_declaration.hpp"
#include "binding/errors.hpp"
#include "storage/lakefs/backend.hpp"
#include "storage/sqlite/backend.hpp"

namespace quillmere::python {

QUILL_CLASS(storage::SqliteBackend, "SqliteBackend", "(path)");
QUILL_CLASS(storage::LakeFSBackend, "LakeFSBackend", "(endpoint, repository, branch, access_key, secret_key)");

// The core backend behind a SqliteBackend or LakeFSBackend object, kept
// without that Python object: a SQLite backend sharing the object's
// connection holder, so it sees every row the object saves, or a clone of the
// lakeFS backend, sharing its client, authentication method and queue. Any
// other object is refused with TypeError `wrong_type`, each caller's own text.
PyResult<std::shared_ptr<const storage::StorageBackend>> core_backend_of(PyObject* object,
                                                                         std::string_view wrong_type);

}  // namespace quillmere::python
