#include "json/read_error.hpp"

namespace quillmere::json {

std::string ReadError::display() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace quillmere::json
