#pragma once
// SHA-256 through OpenSSL. The digest is fetched once per process and each
// thread keeps one context, so a hash costs no allocation.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

// 64 lowercase hexadecimal characters, most significant nibble first.
std::string to_hex(const Sha256Digest& digest);

inline std::string sha256_hex(std::string_view data) { return to_hex(sha256(data)); }

}  // namespace quillmere
