#pragma once
// Proxies from the environment, by one rule for every client of the module:
// HTTP_PROXY (or http_proxy) for http URLs, HTTPS_PROXY (or https_proxy)
// for https URLs, ALL_PROXY (or all_proxy) for either when the scheme's own
// is unset, none for a host that NO_PROXY (or no_proxy) names, and none at
// all when REQUEST_METHOD is set: a CGI program's HTTP_PROXY comes from the
// request's "Proxy:" header, not from whoever runs the program. An empty
// variable counts as unset; the upper-case name is read first.
//
// curl's own reading of the environment is never used: it skips the
// upper-case HTTP_PROXY and knows nothing of REQUEST_METHOD.
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::http {

struct ProxySettings {
  std::string http;   // empty: none
  std::string https;
  std::string all;
  // NO_PROXY split at commas and trimmed, in lower case; "*" bypasses every host.
  std::vector<std::string> no_proxy;
};

ProxySettings proxy_settings_from_environment();

// The proxy to send a request for `url` through; empty for a direct connection.
std::string proxy_for_url(const ProxySettings& settings, std::string_view url);

// A proxy as error texts name it: without the user name and password it
// may hold, and without any path.
std::string proxy_display_name(std::string_view proxy);

// The host part of an http(s) URL in lower case, without brackets around an
// IPv6 address; empty when there is none.
std::string url_host(std::string_view url);

}  // namespace quillmere::http
