#pragma once
// One request on its way: the curl easy handle with everything it points
// to, and the reply as it arrives. Made and read by the awaiting task,
// driven in between by the transfer driver's thread alone.
#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>

#include "http/headers.hpp"
#include "http/http_error.hpp"
#include "http/proxy_env.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "runtime/park.hpp"

namespace quillmere::http {

struct Transfer {
  Transfer() = default;
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sets up `easy` for `request`; the error when the request cannot be sent.
  std::optional<HttpError> prepare(const Request& request, const Headers& default_headers,
                                   std::chrono::milliseconds timeout, const ProxySettings& proxies);

  // Called by the driver's thread when curl is done with the transfer.
  void finish(CURLcode result) { code = result; }

  // The reply, or the error that left the request without one.
  HttpResult take_result();
  // For a redirect reply with a Location, the URL it points to, resolved
  // against the request's (empty when it names none); absent otherwise.
  std::optional<std::string> redirect_target() const;

  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string url;
  std::string proxy;  // empty: a direct connection
  std::string body;  // curl reads the request body from here
  Response response;
  bool reply_headers_complete = false;  // the final reply's headers have all arrived
  CURLcode code = CURLE_OK;
  char error_buffer[CURL_ERROR_SIZE] = {};
  runtime::Wake wake;

 private:
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_body(char* data, size_t size, size_t count, void* self);
};

}  // namespace quillmere::http
