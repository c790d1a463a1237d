#pragma once
// The one error of the JSON reader: a message and the place where reading
// stopped (line from 1, column in bytes from the start of that line).
#include <cstddef>
#include <string>

namespace quillmere::json {

struct ReadError {
  std::string message;
  size_t line = 0;
  size_t column = 0;

  // "{message} at line {line} column {column}"
  std::string display() const;
  bool operator==(const ReadError&) const = default;
};

}  // namespace quillmere::json
