// The client against a loopback test server run as a child process.
#include "http/client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "http_fixture.hpp"

namespace quillmere::http {
namespace {

using namespace std::chrono_literals;
using testing::ServerProcess;

using HttpClientTest = testing::HttpTest;

TEST_F(HttpClientTest, SendsMethodQueryHeadersAndBody) {
  Client c = client({0ms, {{"Content-Type", "application/json"}, {"X-Default", "d"}}});
  auto reply = send(c, Request::put(server_->url() + "/echo")
                           .with_query("path", "a b/c.json")
                           .with_header("X-Default", "mine")
                           .with_body("raw bytes"));
  json::Value e = echo(reply);
  const auto& seen = e.as_object();
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(seen.at("method").as_string(), "PUT");
  EXPECT_EQ(seen.at("target").as_string(), "/echo?path=a+b%2Fc.json");
  EXPECT_EQ(seen.at("body").as_string(), "raw bytes");
  EXPECT_EQ(seen_header(e, "x-default"), "mine");
  EXPECT_EQ(seen_header(e, "content-type"), "application/json");
  EXPECT_EQ(seen_header(e, "expect"), "<none>");
  EXPECT_EQ(*reply->header("Content-Type"), "application/json");
}

TEST_F(HttpClientTest, NoContentTypeUnlessAsked) {
  std::string big(5000, 'x');  // large enough that curl would ask for 100-continue
  json::Value e = echo(send(client(), Request::post(server_->url() + "/echo").with_body(big)));
  EXPECT_EQ(seen_header(e, "content-type"), "<none>");
  EXPECT_EQ(seen_header(e, "expect"), "<none>");
  EXPECT_EQ(e.as_object().at("body").as_string(), big);
  json::Value empty_put = echo(send(client(), Request::put(server_->url() + "/echo")));
  EXPECT_EQ(seen_header(empty_put, "content-length"), "0");
}

TEST_F(HttpClientTest, TextFollowsTheCharset) {
  struct Case {
    const char* type;
    const char* hex;
    std::string text;
  } cases[] = {
      {"text/plain; charset=iso-8859-1", "636166e9", "caf\xC3\xA9"},
      {"text/plain", "636166c3a9", "caf\xC3\xA9"},
      {"application/json; charset=utf-8", "6e6fff", "no\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto reply = send(client(), Request::get(server_->url() + "/reply").with_query("type", c.type).with_query("hex", c.hex));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->text_or_empty(), c.text) << c.type;
  }
  auto raw = send(client(), Request::get(server_->url() + "/reply").with_query("hex", "00ff"));
  EXPECT_EQ(*raw->bytes(), std::string("\0\xFF", 2));
}

TEST_F(HttpClientTest, StatusesAreRepliesNotErrors) {
  auto reply = send(client(), Request::get(server_->url() + "/reply").with_query("status", "503"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status_line(), "503 Service Unavailable");
  EXPECT_FALSE(reply->success());
}

TEST_F(HttpClientTest, TimeOutBoundsTheRequest) {
  auto reply = send(client({200ms, {}}), Request::get(server_->url() + "/slow").with_query("ms", "3000"));
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, HttpError::Kind::Timeout);
}

TEST_F(HttpClientTest, BodyCutShortIsABodyError) {
  auto reply = send(client(), Request::get(server_->url() + "/cut"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 200);
  ASSERT_TRUE(reply->body_error.has_value());
  EXPECT_FALSE(reply->text().has_value());
  EXPECT_EQ(reply->text_or_empty(), "");
}

TEST_F(HttpClientTest, FailuresWithoutReply) {
  struct Case {
    std::string url;
    HttpError::Kind kind;
  } cases[] = {
      {"http://127.0.0.1:1/", HttpError::Kind::Connect},
      {"not a url", HttpError::Kind::InvalidUrl},
      {"file:///etc/hostname", HttpError::Kind::InvalidUrl},
  };
  for (const auto& c : cases) {
    auto reply = send(client(), Request::get(c.url));
    ASSERT_FALSE(reply.has_value()) << c.url;
    EXPECT_EQ(reply.error().kind, c.kind) << c.url << ": " << reply.error().message;
    EXPECT_FALSE(reply.error().message.empty());
  }
  auto injected = send(client(), Request::get(server_->url() + "/echo").with_header("X", "a\r\nEvil: 1"));
  ASSERT_FALSE(injected.has_value());
  EXPECT_EQ(injected.error().kind, HttpError::Kind::Build);
  EXPECT_FALSE(Client::create({0ms, {{"Bad Name", "v"}}}).has_value());
}

TEST_F(HttpClientTest, RedirectsKeepAuthorizationOnlyOnTheSameOrigin) {
  Client c = client();
  const std::string same = server_->url() + "/echo";
  const std::string elsewhere = other_->url() + "/echo";
  auto kept = send(c, Request::get(server_->url() + "/redirect").with_query("to", same).with_header("Authorization", "Basic c2VjcmV0"));
  EXPECT_EQ(seen_header(echo(kept), "authorization"), "Basic c2VjcmV0");
  // Another origin never sees it: the call ends there.
  auto ended = send(c, Request::get(server_->url() + "/redirect").with_query("to", elsewhere).with_header("Authorization", "Basic c2VjcmV0"));
  ASSERT_FALSE(ended.has_value());
  EXPECT_EQ(ended.error().kind, HttpError::Kind::Redirect);
  auto refused = send(c, Request::get(server_->url() + "/redirect").with_query("to", "file:///etc/hostname"));
  ASSERT_FALSE(refused.has_value());
}

TEST_F(HttpClientTest, ConnectionsAreReused) {
  ServerProcess fresh("http_test_server.py");
  Client c = client();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(send(c, Request::get(fresh.url() + "/echo")).has_value());
  EXPECT_EQ(connections(fresh), 1);
}

TEST_F(HttpClientTest, ProxyFromTheEnvironment) {
  ServerProcess proxy("http_test_server.py");
  setenv("HTTP_PROXY", proxy.url().c_str(), 1);
  unsetenv("NO_PROXY");
  unsetenv("no_proxy");
  Client through = client();
  setenv("NO_PROXY", "localhost, 127.0.0.1", 1);
  Client direct = client();
  unsetenv("NO_PROXY");
  setenv("REQUEST_METHOD", "POST", 1);
  Client cgi = client();
  unsetenv("REQUEST_METHOD");
  unsetenv("HTTP_PROXY");

  const std::string target = server_->url() + "/echo";
  EXPECT_TRUE(echo(send(through, Request::get(target))).as_object().at("proxied").as_bool());
  EXPECT_FALSE(echo(send(direct, Request::get(target))).as_object().at("proxied").as_bool());
  EXPECT_FALSE(echo(send(cgi, Request::get(target))).as_object().at("proxied").as_bool());
}

// Tasks on the runtime's workers hand their transfers to the driver thread;
// it too keeps its connections.
TEST_F(HttpClientTest, WorkerTasksShareTheDriversConnections) {
  ServerProcess fresh("http_test_server.py");
  Client c = client();
  auto requests = [](Client c, std::string url, std::promise<int>* done) -> runtime::Task<void> {
    int ok = 0;
    for (int i = 0; i < 5; ++i) {
      auto reply = co_await c.send(Request::get(url));
      if (reply && reply->status == 200) ++ok;
    }
    done->set_value(ok);
  };
  std::promise<int> done;
  runtime_->spawn(requests(c, fresh.url() + "/echo", &done));
  EXPECT_EQ(done.get_future().get(), 5);
  EXPECT_EQ(connections(fresh), 1);
}

TEST_F(HttpClientTest, ConcurrentRequestsFromManyTasks) {
  Client c = client();
  constexpr int kTasks = 16;
  auto many = [](Client c, std::string url) -> runtime::Task<int> {
    int ok = 0;
    for (int i = 0; i < kTasks; ++i) {
      auto reply = co_await c.send(Request::get(url));
      if (reply && reply->status == 200) ++ok;
    }
    co_return ok;
  };
  std::vector<std::thread> callers;
  std::atomic<int> total = 0;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      auto done = runtime_->block_on(many(c, server_->url() + "/echo"));
      if (done) total += *done;
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(total.load(), 4 * kTasks);
}

}  // namespace
}  // namespace quillmere::http
