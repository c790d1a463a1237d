#pragma once
// The hot loop of both string directions: how many bytes from `p` a JSON
// string can hold as they are, that is up to the first control character,
// quotation mark or backslash. Sixteen bytes are tested at a time with the
// compilers' portable vector types (SSE2 on x86, NEON on arm64).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillmere::json {

namespace detail {
using Bytes16 = unsigned char __attribute__((vector_size(16)));
}

// Also sets the high bit of `seen` when a byte looked at has it, so that a
// caller can tell pure ASCII without a second pass; bytes a little past the
// run may be included, which only makes the caller check more than it needs
// to. (Only that bit is kept: folding the sixteen lanes into one byte would
// make compilers spill the vector and reload it byte by byte.)
inline size_t plain_run(const char* p, const char* end, unsigned char& seen) {
  const char* start = p;
  if constexpr (std::endian::native == std::endian::little) {
    detail::Bytes16 any_high{};
    auto note_high = [&] {
      uint64_t halves[2];
      std::memcpy(halves, &any_high, 16);
      if ((halves[0] | halves[1]) & 0x8080808080808080u) seen |= 0x80;
    };
    while (end - p >= 16) {
      detail::Bytes16 v;
      std::memcpy(&v, p, 16);
      any_high |= v;
      auto stop = (v < 0x20) | (v == '"') | (v == '\\');
      uint64_t halves[2];
      std::memcpy(halves, &stop, 16);
      if (halves[0] | halves[1]) {
        note_high();
        size_t lane = halves[0] ? std::countr_zero(halves[0]) / 8 : 8 + std::countr_zero(halves[1]) / 8;
        return static_cast<size_t>(p - start) + lane;
      }
      p += 16;
    }
    note_high();
  }
  while (p < end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '"' || c == '\\') break;
    seen |= c;
    ++p;
  }
  return static_cast<size_t>(p - start);
}

}  // namespace quillmere::json
