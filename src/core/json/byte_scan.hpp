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

// Also ORs every byte looked at into `seen`, so that a caller can tell pure
// ASCII (no high bit set) without a second pass; bytes a little past the run
// may be included, which only makes the caller check more than it needs to.
inline size_t plain_run(const char* p, const char* end, unsigned char& seen) {
  const char* start = p;
  if constexpr (std::endian::native == std::endian::little) {
    detail::Bytes16 any_high{};
    while (end - p >= 16) {
      detail::Bytes16 v;
      std::memcpy(&v, p, 16);
      any_high |= v;
      auto stop = (v < 0x20) | (v == '"') | (v == '\\');
      uint64_t halves[2];
      std::memcpy(halves, &stop, 16);
      if (halves[0] | halves[1]) {
        for (int i = 0; i < 16; ++i) seen |= any_high[i];
        size_t lane = halves[0] ? std::countr_zero(halves[0]) / 8 : 8 + std::countr_zero(halves[1]) / 8;
        return static_cast<size_t>(p - start) + lane;
      }
      p += 16;
    }
    for (int i = 0; i < 16; ++i) seen |= any_high[i];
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
