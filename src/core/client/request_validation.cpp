#include "client/request_validation.hpp"

#include <optional>
#include <utility>

#include "json/writer.hpp"
#include "runtime/sleep.hpp"

// Every co_await here stands alone: see runtime/task.hpp.

namespace quillmere::client {

std::string_view without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

std::string validation_url(std::string_view server_url) {
  return std::string(without_trailing_slashes(server_url)) + "/api/v1/auth/validate";
}

std::chrono::milliseconds backoff_delay(uint32_t attempt) {
  // 100 ms * 2^(attempt - 1) passes 30 s at attempt 10, and the shift would
  // overflow soon after: callers that allow many retries wait 30 s between
  // the later ones rather than an absurd (or wrapped) time.
  if (attempt == 0) return std::chrono::milliseconds(0);
  if (attempt > 10) return kMaxBackoff;
  const std::chrono::milliseconds delay(100LL << (attempt - 1));
  return delay < kMaxBackoff ? delay : kMaxBackoff;
}

std::string mask_secret(std::string text, std::string_view secret) {
  SecretMask mask;
  mask.add(secret);
  return mask.apply(std::move(text));
}

namespace {

// What one attempt came to: a final outcome, or an error worth another try.
struct Attempt {
  std::optional<Result<AuthResponse, ClientError>> final;
  ClientError retried{};
};

Attempt final_error(ClientError error) { return {fail(std::move(error)), {}}; }

// `text` without the key, as given and as it travels inside the JSON body,
// where a quote, a backslash or a control character is escaped. Built only
// for an error: a validation that succeeds pays nothing for it.
std::string without_key(std::string text, std::string_view api_key) {
  SecretMask mask;
  mask.add(api_key);
  std::string quoted;
  json::append_string(quoted, api_key);
  mask.add(std::string_view(quoted).substr(1, quoted.size() - 2));
  return mask.apply(std::move(text));
}

Attempt judge_reply(const http::Response& reply, std::string_view api_key) {
  if (reply.success()) {
    auto bytes = reply.bytes();
    if (!bytes) {
      return final_error(ClientError::server_unreachable("Invalid response body: " + without_key(bytes.error().text(), api_key)));
    }
    auto parsed = auth_response_from_json(*bytes);
    if (!parsed) {
      // The reader quotes what it refused, which may be the key echoed back.
      return final_error(ClientError::server_unreachable("Invalid response body: " + without_key(parsed.error().display(), api_key)));
    }
    if (!parsed->valid) return final_error(ClientError::authentication_failed("Server returned valid=false"));
    return {std::move(*parsed), {}};
  }
  if (reply.status >= 500 && reply.status <= 599) {
    return {std::nullopt, ClientError::server_unreachable("Server error (" + reply.status_line() + ")")};
  }
  // The server's own words are passed on, minus any copy of the key.
  const std::string body = without_key(reply.text_or_empty(), api_key);
  if (reply.status == 401) return final_error(ClientError::authentication_failed("Invalid API key (401): " + body));
  return final_error(ClientError::authentication_failed("Unexpected status " + reply.status_line() + ": " + body));
}

}  // namespace

runtime::Task<Result<AuthResponse, ClientError>> request_validation(http::Client http, std::string url,
                                                                    std::string api_key, uint32_t retries) {
  std::string body = "{\"api_key\":";
  json::append_string(body, api_key);
  body += '}';
  std::optional<ClientError> last_error;
  for (uint64_t attempt = 0; attempt <= retries; ++attempt) {
    if (attempt > 0) co_await runtime::sleep_for(backoff_delay(static_cast<uint32_t>(attempt)));
    http::HttpResult sent = co_await http.send(http::Request::post(url).with_json(body));
    if (!sent) {
      last_error = ClientError::server_unreachable(without_key(sent.error().text(), api_key));
      continue;
    }
    Attempt judged = judge_reply(*sent, api_key);
    if (judged.final) co_return std::move(*judged.final);
    last_error = std::move(judged.retried);
  }
  co_return fail(last_error ? std::move(*last_error) : ClientError::server_unreachable("Unknown error"));
}

}  // namespace quillmere::client
