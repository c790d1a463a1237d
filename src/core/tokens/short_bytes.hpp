#pragma once
// Compares and copies of a few bytes, in words that overlap rather than byte
// by byte, and inline: on the pieces of real text (a few bytes each) a call of
// memcmp or memcpy cost more than the work itself. Neither reads or writes
// outside [0, n).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillmere::tokens {

namespace short_bytes_detail {
template <class Word>
Word load(const unsigned char* p) {
  Word v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class Word>
void store(unsigned char* p, Word v) {
  std::memcpy(p, &v, sizeof v);
}
}  // namespace short_bytes_detail

// a[0, n) == b[0, n).
inline bool same_bytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
  using short_bytes_detail::load;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load<std::uint64_t>(a + i) != load<std::uint64_t>(b + i)) return false;
    return load<std::uint64_t>(a + n - 8) == load<std::uint64_t>(b + n - 8);
  }
  if (n >= 4)
    return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
           load<std::uint32_t>(a + n - 4) == load<std::uint32_t>(b + n - 4);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// to[0, n) = from[0, n), for buffers that do not overlap.
inline void copy_bytes(unsigned char* to, const unsigned char* from, std::size_t n) {
  using short_bytes_detail::load;
  using short_bytes_detail::store;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) store(to + i, load<std::uint64_t>(from + i));
    store(to + n - 8, load<std::uint64_t>(from + n - 8));
  } else if (n >= 4) {
    const auto head = load<std::uint32_t>(from), tail = load<std::uint32_t>(from + n - 4);
    store(to, head);
    store(to + n - 4, tail);
  } else if (n > 0) {
    const unsigned char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  }
}

}  // namespace quillmere::tokens
