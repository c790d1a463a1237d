#pragma once
// The character classes that the encodings' split patterns tell apart, and the
// UTF-8 decoding that the splitter runs on.
#include <cstddef>
#include <cstdint>

namespace quillmere::tokens {

// Exactly one class per code point. Letters are split three ways because the
// o200k pattern treats Lm and Lo as both "upper" and "lower"; marks are not
// letters (\p{L}) but o200k counts them with both letter sets.
enum class CharClass : std::uint8_t {
  Other = 0,    // punctuation, symbols, controls, unassigned; also any byte that is not valid UTF-8
  Upper,        // Lu, Lt
  Lower,        // Ll
  OtherLetter,  // Lm, Lo
  Mark,         // M
  Number,       // N
  Space,        // White_Space except \r and \n
  Newline,      // \r, \n
};

struct ClassRun {
  std::uint32_t start;
  CharClass cls;
};

// Generated data (char_class_ranges.cpp): sorted runs covering 0..0x10FFFF.
extern const ClassRun kCharClassRuns[];
extern const std::size_t kCharClassRunCount;

// Two-level lookup table over all code points, built from the runs on first use.
struct CharClassTable {
  std::uint16_t block_of[0x110000 >> 8];
  const CharClass* blocks;  // 256 classes per block
};
const CharClassTable& char_class_table();

inline CharClass class_of(const CharClassTable& table, std::uint32_t cp) {
  return table.blocks[(std::size_t{table.block_of[cp >> 8]} << 8) | (cp & 0xFF)];
}

struct DecodedChar {
  std::uint32_t cp;
  std::uint32_t len;  // bytes, 1..4
};

// Decodes the character at p (p < end). This is the splitter's innermost step,
// so it keeps its own copy of the strict decoder of util/utf8_decode.hpp:
// going through the shared one cost a fifth of the counting speed. A byte that
// does not start a valid UTF-8 sequence (overlong, surrogate, out of range,
// truncated) stands alone as a one-byte character; DecodedChar::cp is then
// 0xFFFD, which is Other.
inline DecodedChar decode_utf8(const unsigned char* p, const unsigned char* end) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) return {b0, 1};
  const std::size_t left = static_cast<std::size_t>(end - p);
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left >= 2 && (p[1] & 0xC0) == 0x80) return {((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      const std::uint32_t cp = ((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80) {
      const std::uint32_t cp = ((b0 & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                               (p[3] & 0x3Fu);
      if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
  }
  return {0xFFFD, 1};
}

}  // namespace quillmere::tokens
