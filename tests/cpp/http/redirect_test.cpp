// Redirects, followed by the client itself: a request with a credential or
// one that changes state keeps its method, headers and body and never leaves
// its origin; a plain GET goes wherever it is sent.
#include "http/redirect.hpp"

#include <gtest/gtest.h>

#include "http_fixture.hpp"

namespace quillmere::http {
namespace {

using HttpRedirectTest = testing::HttpTest;

size_t requests_seen(const testing::ServerProcess& s) {
  auto stats = json::parse_value(s.control("stats"));
  return stats->as_object().at("requests").as_array().size();
}

TEST_F(HttpRedirectTest, EachCodeKeepsTheRequestOnItsOriginOrEndsTheCall) {
  struct Kind {
    const char* name;
    Request request;  // its URL is filled in below
    bool guarded;
  };
  const Kind kinds[] = {
      {"plain GET", Request::get(""), false},
      {"GET with Authorization", Request::get("").with_header("Authorization", "Bearer t0ken"), true},
      {"GET with a metadata token", Request::get("").with_header("X-aws-ec2-metadata-token", "t0ken"), true},
      {"POST", Request::post("").with_json(R"({"api_key":"k3y"})"), true},
      {"PUT", Request::put("").with_body("bytes"), true},
      {"DELETE", Request::delete_(""), true},
  };
  Client c = client({std::chrono::seconds(10), {{"Content-Type", "application/json"}}});
  for (int status : {301, 302, 303, 307, 308}) {
    for (const Kind& kind : kinds) {
      for (const testing::ServerProcess* to : {server_, other_}) {
        const std::string label = std::to_string(status) + " " + kind.name + (to == server_ ? ", same origin" : ", other origin");
        Request request = kind.request;
        request.url = server_->url() + "/redirect";
        request.with_query("status", std::to_string(status)).with_query("to", to->url() + "/echo");
        const size_t other_before = requests_seen(*other_);
        auto reply = send(c, request);
        if (to == other_ && kind.guarded) {
          ASSERT_FALSE(reply.has_value()) << label;
          EXPECT_EQ(reply.error().kind, HttpError::Kind::Redirect) << label;
          EXPECT_EQ(reply.error().message, "redirect failed: " + status_text(status) + " to another origin (" +
                                               other_->url() + ") not followed")
              << label;
          EXPECT_EQ(requests_seen(*other_), other_before) << label;
          continue;
        }
        json::Value e = echo(reply);
        const auto& seen = e.as_object();
        EXPECT_EQ(seen.at("path").as_string(), "/echo") << label;
        EXPECT_EQ(seen.at("method").as_string(), kind.request.method) << label;
        EXPECT_EQ(seen.at("body").as_string(), kind.request.body) << label;
        for (const auto& [name, value] : kind.request.headers) EXPECT_EQ(seen_header(e, name), value) << label;
      }
    }
  }
}

TEST_F(HttpRedirectTest, RelativeTargetsAndOriginsByPortAndScheme) {
  Client c = client();
  auto relative = send(c, Request::post(server_->url() + "/redirect?status=307&to=%2Fecho%3Fx%3D1").with_body("b"));
  json::Value e = echo(relative);
  EXPECT_EQ(e.as_object().at("target").as_string(), "/echo?x=1");
  EXPECT_EQ(e.as_object().at("body").as_string(), "b");

  // The same host under another scheme is another origin: nothing is sent there.
  const std::string https_same_port = "https://127.0.0.1:" + std::to_string(server_->port()) + "/echo";
  auto upgraded = send(c, Request::post(server_->url() + "/redirect").with_query("status", "308").with_query("to", https_same_port).with_body("b"));
  ASSERT_FALSE(upgraded.has_value());
  EXPECT_NE(upgraded.error().message.find("another origin (https://127.0.0.1:"), std::string::npos) << upgraded.error().message;

  EXPECT_EQ(url_origin("HTTP://Example.COM/a?b"), "http://example.com:80");
  EXPECT_EQ(url_origin("https://[::1]/"), "https://[::1]:443");
  EXPECT_EQ(url_origin("http://user:pw@host:81/"), "http://host:81");
  EXPECT_EQ(url_origin("file:///etc/hostname"), std::nullopt);
}

TEST_F(HttpRedirectTest, FollowingIsBounded) {
  testing::ServerProcess fresh("http_test_server.py");
  auto looped = send(client(), Request::get(fresh.url() + "/loop"));
  ASSERT_FALSE(looped.has_value());
  EXPECT_EQ(looped.error().kind, HttpError::Kind::Redirect);
  EXPECT_EQ(looped.error().message, "redirect failed: more than 10 redirects");
  EXPECT_EQ(requests_seen(fresh), 11u);
  // The time-out bounds the call as a whole, not each hop.
  auto slow = send(client({std::chrono::milliseconds(500), {}}), Request::get(fresh.url() + "/loop?ms=150"));
  ASSERT_FALSE(slow.has_value());
  EXPECT_EQ(slow.error().kind, HttpError::Kind::Timeout) << slow.error().message;
}

}  // namespace
}  // namespace quillmere::http
