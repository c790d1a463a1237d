#include "storage/error.hpp"

namespace quillmere {

std::string StorageError::display() const {
  switch (kind) {
    case Kind::NotFound: return "Not found: " + message;
    case Kind::Connection: return "Connection error: " + message;
    case Kind::Serialization: return "Serialization error: " + message;
    case Kind::PermissionDenied: return "Permission denied: " + message;
    case Kind::QuotaExceeded: return "Quota exceeded";
    case Kind::InvalidQuery: return "Invalid query: " + message;
    case Kind::Io: return "IO error: " + message;
  }
  return message;
}

}  // namespace quillmere
