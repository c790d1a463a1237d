#pragma once
// An HTTP/1.1 and HTTP/2 client on libcurl. Requests are awaitable tasks:
// every transfer of the process is driven by one thread that runs a curl
// multi handle (started with the first request), so a waiting task holds no
// thread. Connections are kept and reused between requests.
//
// What every client does: redirects are followed (at most 10; a request
// with a credential or one that changes state only within its origin, see
// redirect.hpp), only http and https are spoken (redirects included), TLS
// peers are checked against the system's trust store, and proxies come from
// the environment as read when the client is built (see proxy_env.hpp); a
// proxy's refusal is an error naming the proxy, never a reply.
//
// A transfer in flight holds its task's Wake: the runtime that runs the
// awaiting task must outlive it (GlobalRuntime lives until the process ends).
#include <chrono>
#include <memory>

#include "http/headers.hpp"
#include "http/http_error.hpp"
#include "http/request.hpp"
#include "http/response.hpp"
#include "runtime/task.hpp"
#include "util/result.hpp"

namespace quillmere::http {

struct ClientOptions {
  // Bound on each whole request, reply body included; zero means none.
  std::chrono::milliseconds timeout{0};
  // Sent with every request unless the request names the same header.
  Headers default_headers;
};

class Client {
 public:
  // Checks the options and reads the proxy settings of the environment.
  static Result<Client, HttpError> create(ClientOptions options = {});

  // Sends `request` and gives the reply whatever its status, or the error
  // that left it without one. Must be awaited on a task of a Runtime.
  runtime::Task<HttpResult> send(Request request) const;

 private:
  struct State;
  explicit Client(std::shared_ptr<const State> state) : state_(std::move(state)) {}
  std::shared_ptr<const State> state_;  // copies share it
};

}  // namespace quillmere::http
