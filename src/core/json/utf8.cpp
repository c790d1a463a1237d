#include "json/utf8.hpp"

#include <cstdint>
#include <cstring>

#include "util/utf8_decode.hpp"

namespace quillmere::json {

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Most text is ASCII: skip it sixteen bytes at a time.
    while (end - p >= 16) {
      uint64_t words[2];
      std::memcpy(words, p, 16);
      if ((words[0] | words[1]) & 0x8080808080808080ull) break;
      p += 16;
    }
    while (p < end && *p < 0x80) ++p;
    if (p == end) break;
    const uint32_t length = decode_utf8_char(p, end).len;
    if (length == 0) return false;
    p += length;
  }
  return true;
}

}  // namespace quillmere::json
