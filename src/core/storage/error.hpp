#pragma once
// The error of every storage operation, which the layers above storage pass
// on (the replay engine reports it, the client carries it). A tagged value
// with a payload text and a fixed display text per kind; only the Python
// layer turns it into an exception.
#include <string>

namespace quillmere {

struct StorageError {
  enum class Kind { NotFound, Connection, Serialization, PermissionDenied, QuotaExceeded, InvalidQuery, Io };
  Kind kind;
  std::string message;  // empty for QuotaExceeded

  static StorageError not_found(std::string m) { return {Kind::NotFound, std::move(m)}; }
  static StorageError connection(std::string m) { return {Kind::Connection, std::move(m)}; }
  static StorageError serialization(std::string m) { return {Kind::Serialization, std::move(m)}; }
  static StorageError permission_denied(std::string m) { return {Kind::PermissionDenied, std::move(m)}; }
  static StorageError quota_exceeded() { return {Kind::QuotaExceeded, {}}; }
  static StorageError invalid_query(std::string m) { return {Kind::InvalidQuery, std::move(m)}; }
  static StorageError io(std::string m) { return {Kind::Io, std::move(m)}; }

  std::string display() const;
};

}  // namespace quillmere
