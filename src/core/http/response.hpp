#pragma once
// A reply: its status, its headers (names lower-cased) and its body.
#include <optional>
#include <string>
#include <string_view>

#include "http/headers.hpp"
#include "http/http_error.hpp"
#include "util/result.hpp"

namespace quillmere::http {

struct Response {
  int status = 0;
  Headers headers;  // of the final reply, after redirects; names in lower case
  std::string body;
  // Set when the status and headers arrived but the body did not come whole
  // (the connection broke, or the time ran out, while it was read).
  std::optional<HttpError> body_error;

  bool success() const { return status >= 200 && status <= 299; }
  std::optional<std::string_view> header(std::string_view name) const { return find_header(headers, name); }

  // The body's bytes, or the error that cut it short.
  Result<std::string_view, HttpError> bytes() const;
  // The body decoded by the charset of Content-Type (UTF-8 when none or
  // unknown) into UTF-8, invalid sequences replaced by U+FFFD.
  Result<std::string, HttpError> text() const;
  // text(), or the empty text when the body could not be read.
  std::string text_or_empty() const;
  // "503 Service Unavailable"; see status_text().
  std::string status_line() const;
};

// The three-digit code, a blank and its standard reason phrase, or
// "<unknown status code>" for a code without one: "404 Not Found".
std::string status_text(int status);

}  // namespace quillmere::http
