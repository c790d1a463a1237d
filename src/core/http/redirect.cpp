#include "http/redirect.hpp"

#include <curl/curl.h>

#include <memory>

#include "http/ascii.hpp"
#include "http/response.hpp"

namespace quillmere::http {

namespace {

// Headers that only describe the request or what it accepts; any other may
// hold a credential.
bool descriptive_header(std::string_view name) {
  for (std::string_view plain : {"content-type", "accept", "accept-encoding", "accept-language", "user-agent"}) {
    if (same_header_name(name, plain)) return true;
  }
  return false;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string url_part(CURLU* url, CURLUPart part, unsigned int flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

HttpError redirect_error(std::string message) { return {HttpError::Kind::Redirect, "redirect failed: " + std::move(message)}; }

}  // namespace

bool is_redirect_status(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool keeps_to_its_origin(const Request& request, const Headers& default_headers) {
  if ((request.method != "GET" && request.method != "HEAD") || !request.body.empty()) return true;
  for (const Headers* headers : {&request.headers, &default_headers}) {
    for (const auto& header : *headers) {
      if (!descriptive_header(header.first)) return true;
    }
  }
  return false;
}

std::optional<std::string> url_origin(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string scheme = lower_ascii(url_part(parsed.get(), CURLUPART_SCHEME, 0));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const std::string host = lower_ascii(url_part(parsed.get(), CURLUPART_HOST, 0));
  const std::string port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (host.empty() || port.empty()) return std::nullopt;
  return scheme + "://" + host + ":" + port;
}

Result<Request, HttpError> follow_redirect(Request request, int status, const std::string& target, bool guarded,
                                           int followed) {
  if (followed >= kMaxRedirects) {
    return fail(redirect_error("more than " + std::to_string(kMaxRedirects) + " redirects"));
  }
  const std::optional<std::string> to = url_origin(target);
  if (!to) return fail(redirect_error(status_text(status) + " to a URL that is not http or https"));
  if (guarded && url_origin(request.full_url()) != to) {
    return fail(redirect_error(status_text(status) + " to another origin (" + *to + ") not followed"));
  }
  request.url = target;
  request.query.clear();  // the target carries its own
  return request;
}

}  // namespace quillmere::http
