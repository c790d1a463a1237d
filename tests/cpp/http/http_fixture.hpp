#pragma once
// What the HTTP client's tests share: two loopback test servers (see
// tests/servers/http_test_server.py), a runtime, and readers of the
// server's echo of a request.
#include <gtest/gtest.h>

#include "../support/server_process.hpp"
#include "http/client.hpp"
#include "json/reader.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::http::testing {

using quillmere::testing::ServerProcess;

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServerProcess("http_test_server.py");
    other_ = new ServerProcess("http_test_server.py");
    auto made = runtime::Runtime::create();
    ASSERT_TRUE(made.has_value());
    runtime_ = made->release();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete other_;
    delete runtime_;
  }

  static Client client(ClientOptions options = {}) {
    auto made = Client::create(std::move(options));
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
  }

  static HttpResult send(const Client& c, Request request) {
    auto done = runtime_->block_on(c.send(std::move(request)));
    EXPECT_TRUE(done.has_value());
    return std::move(*done);
  }

  // The echo of a request, as the server saw it.
  static json::Value echo(const HttpResult& reply) {
    EXPECT_TRUE(reply.has_value()) << reply.error().message;
    auto parsed = json::parse_value(reply->body);
    EXPECT_TRUE(parsed.has_value()) << reply->body;
    return std::move(*parsed);
  }

  static std::string seen_header(const json::Value& echoed, std::string_view name) {
    for (const json::Value& pair : echoed.as_object().at("headers").as_array()) {
      const auto& items = pair.as_array();
      if (find_header({{items[0].as_string(), ""}}, name)) return items[1].as_string();
    }
    return "<none>";
  }

  static int connections(const ServerProcess& s) {
    auto stats = json::parse_value(s.control("stats"));
    return static_cast<int>(stats->as_object().at("connections").as_u64());
  }

  static inline ServerProcess* server_ = nullptr;
  static inline ServerProcess* other_ = nullptr;
  static inline runtime::Runtime* runtime_ = nullptr;
};

}  // namespace quillmere::http::testing
