#pragma once
// The hot loop of both string directions: how many bytes from `p` a JSON
// string can hold as they are, that is up to the first control character,
// quotation mark or backslash. Sixteen bytes are tested at a time: with SSE2
// on x86 (in the baseline of x86-64), where one pmovmskb turns the lanes into
// a bit mask; elsewhere (NEON on arm64) with the compilers' portable vector
// types, folded into the same mask.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmere::json {

namespace detail {

// Bit i of a mask stands for byte i of a 16-byte chunk.
struct ChunkMasks {
  uint32_t stop;  // bytes that end a plain run: below 0x20, '"' or '\\'
  uint32_t high;  // bytes of 0x80 and above, which need a UTF-8 check
};

// The bytes of two-byte UTF-8 sequences in a chunk, for a check of the most
// common non-ASCII text without a branch per sequence.
struct Utf8Masks {
  uint32_t continuation;  // 0x80 to 0xbf
  uint32_t lead2;         // 0xc2 to 0xdf: the lead byte of a well-formed two-byte sequence
};

#if defined(__SSE2__)
inline Utf8Masks utf8_masks_sse2(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // As signed bytes, 0x80..0xbf is -128..-65 and 0xc2..0xdf is -62..-33.
  const __m128i continuation = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
  const __m128i lead2 = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)));
  return {static_cast<uint32_t>(_mm_movemask_epi8(continuation)), static_cast<uint32_t>(_mm_movemask_epi8(lead2))};
}

inline ChunkMasks chunk_masks_sse2(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // v <= 0x1f (unsigned) exactly when min(v, 0x1f) == v.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  const __m128i stop = _mm_or_si128(_mm_or_si128(control, quote), backslash);
  return {static_cast<uint32_t>(_mm_movemask_epi8(stop)), static_cast<uint32_t>(_mm_movemask_epi8(v))};
}
#endif

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The high bit of each of the eight bytes of `word`, gathered into 8 bits
// (byte k of memory order to bit k).
inline uint32_t gather_high_bits(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(((word & 0x8080808080808080u) >> 7) * 0x0102040810204080u >> 56);
  } else {
    return static_cast<uint32_t>(((__builtin_bswap64(word) & 0x8080808080808080u) >> 7) * 0x0102040810204080u >> 56);
  }
}

inline ChunkMasks chunk_masks_portable(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  Bytes16 stop = (v < 0x20) | (v == '"') | (v == '\\');
  uint64_t s[2], h[2];
  std::memcpy(s, &stop, 16);
  std::memcpy(h, &v, 16);
  return {gather_high_bits(s[0]) | gather_high_bits(s[1]) << 8, gather_high_bits(h[0]) | gather_high_bits(h[1]) << 8};
}

inline Utf8Masks utf8_masks_portable(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, 16);
  Bytes16 continuation = (v >= 0x80) & (v <= 0xbf);
  Bytes16 lead2 = (v >= 0xc2) & (v <= 0xdf);
  uint64_t c[2], l[2];
  std::memcpy(c, &continuation, 16);
  std::memcpy(l, &lead2, 16);
  return {gather_high_bits(c[0]) | gather_high_bits(c[1]) << 8, gather_high_bits(l[0]) | gather_high_bits(l[1]) << 8};
}

// The masks of the 16 bytes at `p`, all of which must be readable.
inline ChunkMasks chunk_masks(const char* p) {
#if defined(__SSE2__)
  return chunk_masks_sse2(p);
#else
  return chunk_masks_portable(p);
#endif
}

inline Utf8Masks utf8_masks(const char* p) {
#if defined(__SSE2__)
  return utf8_masks_sse2(p);
#else
  return utf8_masks_portable(p);
#endif
}

}  // namespace detail

// Also sets the high bit of `seen` when a byte looked at has it, so that a
// caller can tell pure ASCII without a second pass; bytes a little past the
// run may be included, which only makes the caller check more than it needs
// to.
inline size_t plain_run(const char* p, const char* end, unsigned char& seen) {
  const char* start = p;
  while (end - p >= 16) {
    const detail::ChunkMasks m = detail::chunk_masks(p);
    if (m.high) seen |= 0x80;
    if (m.stop) return static_cast<size_t>(p - start) + static_cast<size_t>(std::countr_zero(m.stop));
    p += 16;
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
