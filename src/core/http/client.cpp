#include "http/client.hpp"

#include <chrono>
#include <utility>

#include "http/proxy_env.hpp"
#include "http/redirect.hpp"
#include "http/transfer.hpp"
#include "http/transfer_driver.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::http {

struct Client::State {
  ClientOptions options;
  ProxySettings proxies;
};

Result<Client, HttpError> Client::create(ClientOptions options) {
  if (options.timeout.count() < 0) return fail(HttpError{HttpError::Kind::Build, "negative time-out"});
  for (const auto& [name, value] : options.default_headers) {
    if (!valid_header_name(name) || !valid_header_value(value)) {
      return fail(HttpError{HttpError::Kind::Build, "invalid default header " + (valid_header_name(name) ? name : "name")});
    }
  }
  if (!curl_ready()) return fail(HttpError{HttpError::Kind::Build, "libcurl could not be initialised"});
  auto state = std::make_shared<State>(State{std::move(options), proxy_settings_from_environment()});
  return Client(std::move(state));
}

// One transfer per hop: a redirect reply is followed here, by the rules of
// redirect.hpp, with the proxy chosen anew for each URL.
runtime::Task<HttpResult> Client::send(Request request) const {
  std::shared_ptr<const State> state = state_;
  const Headers& defaults = state->options.default_headers;
  std::optional<bool> guarded;  // judged on the first request, at its first redirect
  // The time-out bounds the whole call, every hop included.
  const std::chrono::milliseconds timeout = state->options.timeout;
  const auto started = timeout.count() > 0 ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  for (int followed = 0;; ++followed) {
    std::chrono::milliseconds left = timeout;
    if (followed > 0 && timeout.count() > 0) {
      left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      if (left.count() <= 0) co_return fail(HttpError{HttpError::Kind::Timeout, "operation timed out: while following redirects"});
    }
    auto transfer = std::make_shared<Transfer>();
    if (auto refused = transfer->prepare(request, defaults, left, state->proxies)) {
      co_return fail(std::move(*refused));
    }
    if (runtime::Runtime::driving_block_on()) {
      perform_here(*transfer);
    } else {
      if (auto no_driver = start_driver()) co_return fail(std::move(*no_driver));
      // The driver may finish the transfer and resume this task on another
      // thread before start_transfer returns, so nothing follows it here.
      auto hand_over = [&transfer](runtime::Wake wake) {
        transfer->wake = std::move(wake);
        start_transfer(transfer);
      };
      co_await runtime::park(std::move(hand_over));
    }
    std::optional<std::string> target = transfer->redirect_target();  // before the reply is taken out
    HttpResult result = transfer->take_result();
    if (!result || !target) co_return std::move(result);
    if (!guarded) guarded = keeps_to_its_origin(request, defaults);
    Result<Request, HttpError> next = follow_redirect(std::move(request), result->status, *target, *guarded, followed);
    if (!next) co_return fail(std::move(next.error()));
    request = std::move(*next);
  }
}

}  // namespace quillmere::http
