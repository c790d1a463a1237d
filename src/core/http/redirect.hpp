#pragma once
// Which redirects a request follows. The layer follows them itself, one
// transfer per hop, because curl's own following cannot keep a request
// with a credential on its origin: it re-sends a 307/308 body to any host
// and turns a 301/302/303 POST into a GET there.
//
// The rule: a request that carries something of value (a method other than
// GET or HEAD, a body, or a header other than the descriptive ones, such as
// Authorization or a metadata-service token) follows a redirect only within
// its own origin (scheme, host, port), with its method, headers and body
// kept whatever the code. A plain GET or HEAD follows anywhere. Only http
// and https are followed, at most kMaxRedirects times.
#include <optional>
#include <string>
#include <string_view>

#include "http/http_error.hpp"
#include "http/request.hpp"
#include "util/result.hpp"

namespace quillmere::http {

inline constexpr int kMaxRedirects = 10;

// 301, 302, 303, 307 and 308: the codes whose Location is followed.
bool is_redirect_status(int status);

// Whether `request`, sent with `default_headers`, must stay on its origin.
bool keeps_to_its_origin(const Request& request, const Headers& default_headers);

// "http://127.0.0.1:8080": scheme, host and port (the scheme's default port
// when none is given) of an absolute http(s) URL; absent for any other text.
std::optional<std::string> url_origin(std::string_view url);

// The request to send for a `status` reply that points to `target` (an
// absolute URL), after `followed` redirects so far; or the error that ends
// the call. `guarded` is keeps_to_its_origin of the first request.
Result<Request, HttpError> follow_redirect(Request request, int status, const std::string& target, bool guarded,
                                           int followed);

}  // namespace quillmere::http
