#pragma once
// The host part of a URL, for checks made before anything is sent.
#include <optional>
#include <string_view>

namespace quillmere {

// What follows a URL's "//" up to its path, query or fragment, without the
// user name and password: "[userinfo@]host[:port]" becomes "host[:port]".
std::string_view url_authority(std::string_view after_slashes);

// The host of "scheme://[userinfo@]host[:port][/?#...]", empty when that
// place is empty ("http://", "http://:80/"); an IPv6 literal keeps its
// brackets. Absent when the text does not start with a scheme and "://".
std::optional<std::string_view> url_host(std::string_view url);

}  // namespace quillmere
