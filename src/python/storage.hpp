#pragma once
// Python classes of the storage backends, and the storage handle that a
// replay engine made from Python holds.
#include <memory>
#include <string>

#include "binding/class_declaration.hpp"
#include "storage/sqlite_backend.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(storage::SqliteBackend, "SqliteBackend", "(path)");

// The storage a replay engine reads decisions through: a share of a SQLite
// backend's connection holder, so it sees every row that backend saved.
class StorageHandle {
 public:
  static StorageHandle sqlite(const storage::SqliteBackend& backend) { return StorageHandle(backend.connection()); }

  storage::StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const {
    return backend_.load_decision(std::move(decision_id));
  }

 private:
  explicit StorageHandle(std::shared_ptr<storage::SqliteConnection> connection) : backend_(std::move(connection)) {}
  storage::SqliteBackend backend_;
};

}  // namespace quillmere::python
