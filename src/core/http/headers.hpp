#pragma once
// Header lists of requests and replies, kept in the order they were given.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::http {

using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

// Whether two header names are the same, compared without regard to ASCII case.
bool same_header_name(std::string_view a, std::string_view b);

// The value of the first header named `name`, compared without regard to
// ASCII case; absent when there is none.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name);

// Whether `name` is a header name (an HTTP token) and `value` a value that
// cannot end the header line early: no CR, LF or NUL in it.
bool valid_header_name(std::string_view name);
bool valid_header_value(std::string_view value);

}  // namespace quillmere::http
