#pragma once
// The one error kind of the HTTP layer, and HttpResult. The error's text is
// what callers put into their own messages ("Request failed: {}" and the
// like), so it never holds a header value or a URL's query, where secrets
// travel.
#include <string>

#include "util/result.hpp"

namespace quillmere::http {

struct Response;  // in response.hpp, which includes this file: a reply may carry an HttpError

struct HttpError {
  enum class Kind {
    Build,     // the client or the request could not be set up
    InvalidUrl,
    Connect,   // no connection (refused, unresolvable, TLS handshake, a proxy's refusal)
    Timeout,
    Redirect,  // too many redirects, or one the request may not follow
    Transfer,  // the connection broke while the request or reply travelled
    Decode,    // a reply that arrived but does not read as asked
  };
  Kind kind;
  std::string message;

  const std::string& text() const { return message; }
};

// What a request ends in: the reply whatever its status, or the error that
// left it without one.
using HttpResult = Result<Response, HttpError>;

}  // namespace quillmere::http
