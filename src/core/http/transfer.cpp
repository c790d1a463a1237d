#include "http/transfer.hpp"

#include <mutex>
#include <string_view>
#include <vector>

#include "http/ascii.hpp"
#include "http/redirect.hpp"

namespace quillmere::http {

namespace {

// Connections each multi handle keeps open for reuse, across every client
// of the process.
constexpr long kCachedConnections = 64;
// How long a step sleeps in curl_multi_poll when nothing wakes it; a new
// transfer for the driver wakes it at once, so this only bounds curl's own
// timer checks.
constexpr int kPollMilliseconds = 1000;

HttpError error_for(CURLcode code, const char* detail_buffer) {
  const std::string detail = *detail_buffer ? detail_buffer : curl_easy_strerror(code);
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return {HttpError::Kind::InvalidUrl, "invalid URL: " + detail};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return {HttpError::Kind::Connect, "connection failed: " + detail};
    case CURLE_OPERATION_TIMEDOUT:
      return {HttpError::Kind::Timeout, "operation timed out: " + detail};
    case CURLE_OUT_OF_MEMORY:
      return {HttpError::Kind::Build, "out of memory"};
    default:
      return {HttpError::Kind::Transfer, "transfer failed: " + detail};
  }
}

// Easy handles kept for the next transfer: making one anew costs a good
// share of a loopback request's CPU time. A handle is reset before reuse,
// so nothing of one request carries over to the next.
class EasyHandlePool {
 public:
  CURL* take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        CURL* easy = idle_.back();
        idle_.pop_back();
        return easy;
      }
    }
    return curl_easy_init();
  }

  void give_back(CURL* easy) {
    curl_easy_reset(easy);
    {
      std::lock_guard lock(mutex_);
      if (idle_.size() < kKept) {
        idle_.push_back(easy);
        return;
      }
    }
    curl_easy_cleanup(easy);
  }

 private:
  static constexpr size_t kKept = 16;
  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

EasyHandlePool& easy_handles() {
  static EasyHandlePool* const pool = new EasyHandlePool();  // never destroyed: handles may come back at exit
  return *pool;
}

// Through a proxy, what failed before the server could answer is the
// proxy's doing: a tunnel it refused, or no connection to it at all.
std::optional<HttpError> proxy_error(CURL* easy, CURLcode code, const std::string& proxy, const char* detail_buffer) {
  long connect_code = 0;
  curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connect_code);
  const std::string name = "proxy " + proxy_display_name(proxy);
  if (connect_code != 0 && (connect_code < 200 || connect_code > 299)) {
    return HttpError{HttpError::Kind::Connect, "connection failed: " + name + " refused the tunnel: " + status_text(static_cast<int>(connect_code))};
  }
  if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_PROXY) {
    const std::string detail = *detail_buffer ? detail_buffer : curl_easy_strerror(code);
    return HttpError{HttpError::Kind::Connect, "connection failed: " + name + " unreachable: " + detail};
  }
  return std::nullopt;
}

}  // namespace

bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

Transfer::~Transfer() {
  if (easy) easy_handles().give_back(easy);
  curl_slist_free_all(header_list);
}

size_t Transfer::on_header(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  const std::string_view line(data, size * count);
  Response& reply = transfer.response;
  if (line.starts_with("HTTP/")) {  // a new reply: an interim one, a redirect or the final one
    reply.headers.clear();
    reply.body.clear();
    transfer.reply_headers_complete = false;
    const size_t blank = line.find(' ');
    reply.status = blank == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
  } else if (trim_blanks(line).empty()) {
    const bool interim = reply.status >= 100 && reply.status < 200;
    transfer.reply_headers_complete = !interim;
  } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
    reply.headers.emplace_back(lower_ascii(trim_blanks(line.substr(0, colon))), std::string(trim_blanks(line.substr(colon + 1))));
  }
  return size * count;
}

size_t Transfer::on_body(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  transfer.response.body.append(data, size * count);
  return size * count;
}

std::optional<HttpError> Transfer::prepare(const Request& request, const Headers& default_headers,
                                           std::chrono::milliseconds timeout, const ProxySettings& proxies) {
  easy = easy_handles().take();
  if (!easy) return HttpError{HttpError::Kind::Build, "could not create a transfer"};
  url = request.full_url();
  proxy = proxy_for_url(proxies, url);
  body = request.body;

  // Request headers replace default ones of the same name. curl's own
  // Content-Type (for a body) and Expect: 100-continue are turned off
  // unless named, so the server sees only what the caller asked for.
  Headers headers;
  for (const auto& header : default_headers) {
    if (!find_header(request.headers, header.first)) headers.push_back(header);
  }
  headers.insert(headers.end(), request.headers.begin(), request.headers.end());
  for (const auto& [name, value] : headers) {
    if (!valid_header_name(name) || !valid_header_value(value)) {
      return HttpError{HttpError::Kind::Build, "invalid header " + (valid_header_name(name) ? name : "name")};
    }
  }
  if (!find_header(headers, "content-type")) headers.emplace_back("Content-Type", "");
  if (!find_header(headers, "expect")) headers.emplace_back("Expect", "");
  for (const auto& [name, value] : headers) {
    // "Name;" sends a header with an empty value, "Name:" removes curl's own.
    const bool remove = value.empty() && (same_header_name(name, "content-type") || same_header_name(name, "expect"));
    const std::string line = value.empty() ? name + (remove ? ":" : ";") : name + ": " + value;
    curl_slist* grown = curl_slist_append(header_list, line.c_str());
    if (!grown) return HttpError{HttpError::Kind::Build, "out of memory"};
    header_list = grown;
  }

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list);
  // Redirects are followed by Client::send, hop by hop (see redirect.hpp).
  // Only the web's own schemes, also where a server-given URL (a presigned
  // upload address) points: never file:, ftp: and the like.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // The proxy is this module's choice for this URL: "" is none, and an empty
  // bypass list keeps curl's reading of no_proxy from overruling it.
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  // A proxy's reply to CONNECT is not the server's: kept from the header
  // callback, and judged by take_result.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (timeout.count() > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));

  const std::string& method = request.method;
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
  }
  return std::nullopt;
}

std::optional<std::string> Transfer::redirect_target() const {
  if (!is_redirect_status(response.status) || !response.header("location")) return std::nullopt;
  char* target = nullptr;
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
  return std::string(target ? target : "");  // empty: a Location that names no URL
}

HttpResult Transfer::take_result() {
  if (code == CURLE_OK) {
    if (!proxy.empty() && response.status == 407) {  // only a proxy asks for proxy credentials
      return fail(HttpError{HttpError::Kind::Connect, "connection failed: proxy " + proxy_display_name(proxy) +
                                                          " asks for credentials: " + response.status_line()});
    }
    response.body_error.reset();
    return std::move(response);
  }
  if (!proxy.empty()) {
    if (auto refused = proxy_error(easy, code, proxy, error_buffer)) return fail(std::move(*refused));
  }
  HttpError error = error_for(code, error_buffer);
  if (reply_headers_complete) {
    response.body_error = std::move(error);
    return std::move(response);
  }
  return fail(std::move(error));
}

MultiHandle::MultiHandle() : multi_(curl_multi_init()) {
  if (multi_) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kCachedConnections);
}

MultiHandle::~MultiHandle() {
  if (multi_) curl_multi_cleanup(multi_);
}

bool MultiHandle::add(Transfer& transfer) {
  if (multi_ && curl_multi_add_handle(multi_, transfer.easy) == CURLM_OK) return true;
  transfer.finish(CURLE_OUT_OF_MEMORY);
  return false;
}

void MultiHandle::wake_up() { curl_multi_wakeup(multi_); }

const std::vector<Transfer*>& MultiHandle::step() {
  finished_.clear();
  int still_running = 0;
  curl_multi_perform(multi_, &still_running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_, easy);
    char* owner = nullptr;  // the Transfer: prepare() sets CURLOPT_PRIVATE
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* transfer = reinterpret_cast<Transfer*>(owner);
    transfer->finish(result);
    finished_.push_back(transfer);
  }
  if (finished_.empty()) curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
  return finished_;
}

}  // namespace quillmere::http
