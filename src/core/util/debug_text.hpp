#pragma once
// The quoted "debug form" of a text used by representations and error lists:
// double quotes around the text, with quote, backslash, tab, CR, LF and NUL as
// two-character escapes and other non-printable code points as \u{hex}.
#include <string>
#include <string_view>

namespace quillmere {

void append_debug_quoted(std::string& out, std::string_view text);
std::string debug_quoted(std::string_view text);

}  // namespace quillmere
