#pragma once
// Base64 in the standard alphabet, padded with "=" (RFC 4648, section 4).
#include <string>
#include <string_view>

namespace quillmere {

std::string base64_encode(std::string_view bytes);

}  // namespace quillmere
