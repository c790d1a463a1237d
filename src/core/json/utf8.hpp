#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
#include <cstddef>
#include <string_view>

namespace quillmere::json {

bool is_valid_utf8(std::string_view text);

// The length of the well-formed multi-byte sequence that starts at `p` (a
// byte of 0x80 or above) and ends by `end`, or 0 when there is none.
inline size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  // The ranges of well-formed sequences (Unicode table 3-7).
  const unsigned char c = *p;
  size_t length;
  unsigned char low = 0x80, high = 0xbf;  // bounds of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((p[k] & 0xc0) != 0x80) return 0;
  }
  return length;
}

}  // namespace quillmere::json
