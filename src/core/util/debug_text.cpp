#include "util/debug_text.hpp"

#include <cstdint>
#include <cstdio>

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

// Decodes one UTF-8 sequence at text[i]; invalid bytes decode as themselves.
uint32_t decode(std::string_view text, size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
  if (extra && i + extra >= text.size()) extra = 0;
  uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1f) : extra == 2 ? (c & 0x0f) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
  i += extra + 1;
  return cp;
}

}  // namespace

void append_debug_quoted(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    uint32_t cp = decode(text, i);
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    if (needs_unicode_escape(cp)) {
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

}  // namespace quillmere
