#pragma once
// Whether a reader error names a place inside the text it read.
#include <string_view>

#include "json/read_error.hpp"

namespace quillmere::records::testing {

// An existing line, and a column of at most that line's length.
inline bool is_place_in(std::string_view text, const json::ReadError& e) {
  size_t line = 1, line_start = 0;
  for (size_t i = 0; i < text.size() && line < e.line; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  if (line != e.line) return false;
  size_t line_end = text.find('\n', line_start);
  size_t length = (line_end == std::string_view::npos ? text.size() : line_end) - line_start;
  return e.column <= length;
}

}  // namespace quillmere::records::testing
