#pragma once
// Python classes of the storage backends, and the storage handle that a
// replay engine made from Python holds.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "binding/class_declaration.hpp"
#include "storage/lakefs_backend.hpp"
#include "storage/sqlite_backend.hpp"

namespace quillmere::python {

QUILL_DECLARE_CLASS_WITH_REPR(storage::SqliteBackend, "SqliteBackend", "(path)");
QUILL_DECLARE_CLASS(storage::LakeFSBackend, "LakeFSBackend", "(endpoint, repository, branch, access_key, secret_key)");

// The storage a replay engine reads decisions through: a share of a SQLite
// backend's connection holder, so it sees every row that backend saved, or
// a copy of a lakeFS backend, which shares its client, authentication method
// and queue.
class StorageHandle {
 public:
  static StorageHandle sqlite(const storage::SqliteBackend& backend) {
    return StorageHandle(storage::SqliteBackend(backend.connection()));
  }
  static StorageHandle lakefs(const storage::LakeFSBackend& backend) { return StorageHandle(backend.clone()); }

  storage::StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const {
    return std::visit([&](const auto& backend) { return backend.load_decision(std::move(decision_id)); }, backend_);
  }
  // SQLite's blocking load; nullopt for lakeFS, whose loads wait on the network.
  std::optional<storage::StorageResult<records::DecisionSnapshot>> load_decision_blocking(
      const std::string& decision_id) const {
    if (const auto* sqlite = std::get_if<storage::SqliteBackend>(&backend_)) {
      return sqlite->load_decision_blocking(decision_id);
    }
    return std::nullopt;
  }

 private:
  using Backend = std::variant<storage::SqliteBackend, storage::LakeFSBackend>;
  explicit StorageHandle(Backend backend) : backend_(std::move(backend)) {}
  Backend backend_;
};

}  // namespace quillmere::python
