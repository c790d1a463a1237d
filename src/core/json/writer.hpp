#pragma once
// Compact JSON text: no whitespace, strings with the minimal escapes, numbers
// in their shortest round-trip form. Checksums hash this text, so every byte
// of it is fixed.
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace quillmere::json {

// A string between quotes: \b \t \n \f \r, other controls as \u00xx,
// \" and \\ escaped; everything else (solidus and U+007F included) as is.
void append_string(std::string& out, std::string_view text);

void append_u64(std::string& out, uint64_t value);
void append_i64(std::string& out, int64_t value);

// Shortest digits that read back as the same value, positional when the
// decimal exponent lies in -5..15 (64-bit) or -6..12 (32-bit), else d.ddde±x.
// Whole values keep ".0"; zero is 0.0 and -0.0. Non-finite values are the
// caller's business: these write null for them.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

// Objects are written in their map's order, which is ascending key bytes.
void append_value(std::string& out, const Value& value);
std::string to_text(const Value& value);

}  // namespace quillmere::json
