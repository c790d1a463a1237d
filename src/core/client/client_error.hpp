#pragma once
// The error kind of the API-key validation client: a tagged value with a
// payload text and a fixed display text per kind.
#include <memory>
#include <string>

#include "storage/error.hpp"

namespace quillmere::client {

struct ClientError {
  enum class Kind {
    AuthenticationFailed, ServerUnreachable, PermissionDenied, ValidationExpired,
    NoStorageBackend, InvalidArgument, Storage
  };
  Kind kind;
  std::string message;
  std::shared_ptr<const StorageError> storage;  // Storage only

  static ClientError authentication_failed(std::string m) { return {Kind::AuthenticationFailed, std::move(m), {}}; }
  static ClientError server_unreachable(std::string m) { return {Kind::ServerUnreachable, std::move(m), {}}; }
  static ClientError permission_denied(std::string p) { return {Kind::PermissionDenied, std::move(p), {}}; }
  static ClientError validation_expired() { return {Kind::ValidationExpired, {}, {}}; }
  static ClientError no_storage_backend() { return {Kind::NoStorageBackend, {}, {}}; }
  static ClientError invalid_argument(std::string m) { return {Kind::InvalidArgument, std::move(m), {}}; }
  static ClientError from_storage(StorageError e) {
    return {Kind::Storage, {}, std::make_shared<const StorageError>(std::move(e))};
  }

  std::string display() const;
};

}  // namespace quillmere::client
