#pragma once
// SHA-256 through OpenSSL. The digest is fetched once per process and each
// thread keeps one context, so a hash costs no allocation.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

using Sha256Digest = std::array<uint8_t, 32>;

// Absent only when OpenSSL cannot provide the algorithm or memory runs out.
std::optional<Sha256Digest> sha256(std::string_view data);

// 64 lowercase hexadecimal characters, most significant nibble first.
std::string to_hex(const Sha256Digest& digest);

// The hex digest, or an empty text when sha256() fails.
std::string sha256_hex(std::string_view data);

}  // namespace quillmere
