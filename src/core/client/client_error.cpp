#include "client/client_error.hpp"

namespace quillmere::client {

std::string ClientError::display() const {
  switch (kind) {
    case Kind::AuthenticationFailed: return "Authentication failed: " + message;
    case Kind::ServerUnreachable: return "Server unreachable: " + message;
    case Kind::PermissionDenied: return "Permission denied: requires '" + message + "'";
    case Kind::ValidationExpired: return "Validation expired";
    case Kind::NoStorageBackend: return "No storage backend bound";
    case Kind::InvalidArgument: return "Invalid argument: " + message;
    case Kind::Storage: return "Storage error: " + (storage ? storage->display() : std::string());
  }
  return message;
}

}  // namespace quillmere::client
