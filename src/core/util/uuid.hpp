#pragma once
// Record identities: 128-bit UUIDs, written as lowercase hyphenated text.
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quillmere {

struct Uuid {
  std::array<uint8_t, 16> bytes{};

  // 36 characters: 8-4-4-4-12 lowercase hexadecimal digits.
  std::string to_string() const;
  void append_to(std::string& out) const;

  uint8_t version() const { return bytes[6] >> 4; }

  // Accepts 32 digits without hyphens, the hyphenated form, the hyphenated
  // form between braces and after "urn:uuid:"; digits of either case. The
  // error is the parser's reason, e.g. "invalid group count: expected 5, found 2".
  static Result<Uuid, std::string> parse(std::string_view text);

  bool operator==(const Uuid&) const = default;
  // Byte order. Spelled out: libc++ 16 has no operator<=> for std::array.
  std::strong_ordering operator<=>(const Uuid& other) const {
    return std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) <=> 0;
  }
};

// A random version-4 UUID (RFC 4122 variant) from the OS entropy source.
Uuid new_uuid_v4();

}  // namespace quillmere
