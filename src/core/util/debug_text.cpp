#include "util/debug_text.hpp"

#include <cstdint>
#include <cstdio>

#include "util/utf8_decode.hpp"

namespace quillmere {
namespace {

// Code points shown as \u{..}: controls, format and separator characters that
// do not print, unassigned surrogate-free private ranges, and the common
// combining-mark blocks (a mark on its own would attach to the quote).
bool needs_unicode_escape(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return true;
  if (cp == 0xad) return true;                                  // soft hyphen
  if (cp >= 0x300 && cp <= 0x36f) return true;                  // combining diacritics
  if (cp >= 0x483 && cp <= 0x489) return true;
  if (cp >= 0x591 && cp <= 0x5bd) return true;
  if (cp >= 0x610 && cp <= 0x61a) return true;
  if (cp >= 0x64b && cp <= 0x65f) return true;
  if (cp >= 0x1ab0 && cp <= 0x1aff) return true;
  if (cp >= 0x1dc0 && cp <= 0x1dff) return true;
  if (cp >= 0x200b && cp <= 0x200f) return true;                // zero-width, direction marks
  if (cp >= 0x2028 && cp <= 0x202e) return true;                // separators, embeddings
  if (cp >= 0x2060 && cp <= 0x206f) return true;
  if (cp >= 0x20d0 && cp <= 0x20ff) return true;                // combining marks for symbols
  if (cp >= 0xfe00 && cp <= 0xfe0f) return true;                // variation selectors
  if (cp >= 0xfe20 && cp <= 0xfe2f) return true;
  if (cp == 0xfeff) return true;
  if (cp >= 0xfff0 && cp <= 0xfffb) return true;
  if (cp == 0xfffe || cp == 0xffff) return true;
  if (cp >= 0xe000 && cp <= 0xf8ff) return true;                // private use
  if (cp >= 0xe0000 && cp <= 0xe0fff) return true;              // tags, variation selectors
  if (cp >= 0xf0000) return true;                               // private use planes
  return false;
}

}  // namespace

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
    if (!valid || needs_unicode_escape(cp)) {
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
