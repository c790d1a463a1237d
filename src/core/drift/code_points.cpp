#include "drift/code_points.hpp"

#include <cstddef>

namespace quillmere::drift {
namespace {

constexpr char32_t kLoneByteBase = 0x110000;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point starting at text[at] and its length in bytes; length 0 when
// the bytes there do not form a valid, shortest-form sequence.
std::pair<char32_t, size_t> decode_one(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const size_t left = text.size() - at;
  const unsigned b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && is_continuation(byte(1))) {
    return {((b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && is_continuation(byte(1)) && is_continuation(byte(2))) {
    const char32_t cp = ((b0 & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && is_continuation(byte(1)) && is_continuation(byte(2)) &&
      is_continuation(byte(3))) {
    const char32_t cp =
        ((b0 & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
  }
  return {0, 0};
}

}  // namespace

std::u32string code_points(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    auto [cp, length] = decode_one(text, at);
    if (length == 0) {
      points.push_back(kLoneByteBase + static_cast<unsigned char>(text[at]));
      ++at;
    } else {
      points.push_back(cp);
      at += length;
    }
  }
  return points;
}

}  // namespace quillmere::drift
