#pragma once
// Compact JSON text: no whitespace, strings with the minimal escapes, numbers
// in their shortest round-trip form. Checksums hash this text, so every byte
// of it is fixed.
#include <cstddef>
#include <string>
#include <string_view>

#include "json/number_text.hpp"
#include "json/value.hpp"

namespace quillmere::json {

// A string between quotes: \b \t \n \f \r, other controls as \u00xx,
// \" and \\ escaped; everything else (solidus and U+007F included) as is.
void append_string(std::string& out, std::string_view text);

// Objects are written in their map's order, which is ascending key bytes;
// a float that is not finite (only code, never the reader, makes one) as null.
void append_value(std::string& out, const Value& value);
std::string to_text(const Value& value);

// Levels of arrays and objects that JSON text opens at its deepest point;
// the text must be well formed, as this writer's is.
int nesting_levels(std::string_view text);

// How many '[' and '{' bytes the text holds, those inside strings included:
// a bound on its nesting levels that a simple loop finds fast.
size_t count_opening_brackets(std::string_view text);

}  // namespace quillmere::json
