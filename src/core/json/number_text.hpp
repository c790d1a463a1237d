#pragma once
// Number texts of the JSON form. Checksums hash them, so every byte is fixed.
#include <cstdint>
#include <string>

namespace quillmere::json {

void append_u64(std::string& out, uint64_t value);
void append_i64(std::string& out, int64_t value);

// Shortest digits that read back as the same value, positional when the
// decimal exponent lies in -5..15 (64-bit) or -6..12 (32-bit), else d.ddde±x.
// Whole values keep ".0"; zero is 0.0 and -0.0. A value that is not finite has
// no number text: these write null for it.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

}  // namespace quillmere::json
