#include "drift/code_points.hpp"

#include <cstddef>

#include "util/utf8_decode.hpp"

namespace quillmere::drift {
namespace {

constexpr char32_t kLoneByteBase = 0x110000;

}  // namespace

std::u32string code_points(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const Utf8Char c = decode_utf8_char(p, end);
    if (c.len == 0) {
      points.push_back(kLoneByteBase + *p);
      ++p;
    } else {
      points.push_back(c.cp);
      p += c.len;
    }
  }
  return points;
}

}  // namespace quillmere::drift
