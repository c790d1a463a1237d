#pragma once
// The quoted "debug form" of a text used by representations and error lists:
// double quotes around the text, with quote, backslash, tab, CR, LF and NUL as
// two-character escapes, and code points that do not print or that combine
// with what precedes them (see debug_escapes.hpp) as \u{hex}.
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

// A list of texts in the same form: ["a", "b"], or [] when empty.
void append_debug_quoted_list(std::string& out, const std::vector<std::string>& texts);

}  // namespace quillmere
