#include "util/debug_text.hpp"

#include <cstdint>
#include <cstdio>

#include "util/debug_escapes.hpp"
#include "util/utf8_decode.hpp"

namespace quillmere {

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    // A byte that is not valid UTF-8 is shown as \u{byte}, never copied raw.
    const Utf8Char c = decode_utf8_char(begin + i, end);
    const bool valid = c.len != 0;
    const uint32_t cp = valid ? c.cp : begin[i];
    i += valid ? c.len : 1;
    if (valid) {
      switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case 0: out += "\\0"; continue;
        default: break;
      }
    }
    if (!valid || needs_debug_escape(cp)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", cp);
      out += buffer;
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out += '"';
}

std::string debug_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quoted(out, text);
  return out;
}

void append_debug_quoted_list(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    append_debug_quoted(out, texts[i]);
  }
  out += ']';
}

}  // namespace quillmere
