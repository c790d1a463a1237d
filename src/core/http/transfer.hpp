#pragma once
// One request on its way: the curl easy handle with everything it points
// to, and the reply as it arrives. Made and read by the awaiting task,
// moved in between by a MultiHandle on one thread alone (see
// transfer_driver.hpp). libcurl's types end here: nothing above this
// header names one.
#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "http/headers.hpp"
#include "http/http_error.hpp"
#include "http/proxy_env.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "runtime/park.hpp"

namespace quillmere::http {

// Sets up libcurl for the process once; false when it cannot be.
bool curl_ready();

struct Transfer {
  Transfer() = default;
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sets up `easy` for `request`; the error when the request cannot be sent.
  std::optional<HttpError> prepare(const Request& request, const Headers& default_headers,
                                   std::chrono::milliseconds timeout, const ProxySettings& proxies);

  // Called by the MultiHandle when curl is done with the transfer.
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

// A curl multi handle, and the one loop step that moves its transfers: the
// driver's thread and a thread in block_on each run one. The connections it
// keeps serve the next transfer to the same place.
class MultiHandle {
 public:
  MultiHandle();
  ~MultiHandle();
  MultiHandle(const MultiHandle&) = delete;
  MultiHandle& operator=(const MultiHandle&) = delete;

  bool valid() const { return multi_ != nullptr; }

  // Adds `transfer` for the steps to move. When it cannot be added it is
  // finished at once, as out of memory, and false is returned.
  bool add(Transfer& transfer);

  // Ends a step's wait early; may be called from any thread.
  void wake_up();

  // Lets curl move every added transfer as far as it goes without waiting,
  // and gives those it is done with, taken off the handle and finished
  // (Transfer::finish); the list holds until the next step. When none is
  // done, the step first waits until a connection is ready, curl's timer is
  // due or wake_up() is called, at most a second; when some are, it returns
  // at once, since their owners go on.
  const std::vector<Transfer*>& step();

 private:
  CURLM* multi_;
  std::vector<Transfer*> finished_;
};

}  // namespace quillmere::http
