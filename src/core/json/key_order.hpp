#pragma once
// The order of the keys of objects and record maps: by their bytes, as
// std::string compares them (unsigned, a prefix first), so that texts
// written from them come out in the same order as ever. It only compares
// faster: a binary search makes several comparisons of short keys that often
// share a prefix ("field_1", "field_2"), and the library's comparison calls
// memcmp for each, which cost a sixth of converting a dict from Python.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillmere::json {

struct KeyOrder {
  using is_transparent = void;

  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0;
    // Eight bytes at a time, read as big-endian numbers so that numeric order is byte order.
    for (; i + 8 <= common; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) return big_endian(x) < big_endian(y);
    }
    for (; i < common; ++i) {
      if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
  }

 private:
  static uint64_t big_endian(uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
  }
};

}  // namespace quillmere::json
