#pragma once
// Full Unicode case conversion of UTF-8 text, without locale: 'ß' upper-cases
// to "SS", and a capital sigma lower-cases to the final form at a word's end.
// Custom detector names become replacement markers and dictionary names this
// way, so a name in any script gives the same marker on every machine.
#include <string>
#include <string_view>

namespace quillmere::sanitizer {

// The text must be valid UTF-8.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace quillmere::sanitizer
