#pragma once
// Turning a reply body into UTF-8 text by the charset its Content-Type names.
#include <string>
#include <string_view>

namespace quillmere::http {

enum class Charset { Utf8, Windows1252, Utf16Le, Utf16Be };

// The charset named by the "charset" parameter of a Content-Type value, by
// the labels browsers use (so "iso-8859-1" and "us-ascii" read as
// windows-1252); UTF-8 when there is none or the label is unknown.
Charset charset_of_content_type(std::string_view content_type);

// `bytes` decoded into UTF-8. A byte-order mark at the start overrides
// `charset` and is dropped. Every malformed sequence (the longest prefix of
// a valid one) becomes one U+FFFD.
std::string decode_to_utf8(std::string_view bytes, Charset charset);

}  // namespace quillmere::http
