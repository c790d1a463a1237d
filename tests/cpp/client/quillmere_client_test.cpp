// The validation client against the scripted loopback validation server.
#include "client/quillmere_client.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/server_process.hpp"
#include "client/request_validation.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::client {
namespace {

using namespace std::chrono_literals;
using testing::ServerProcess;

constexpr const char* kKey = "qv-secret-key-0042";

// A valid reply with `client` as its client object.
std::string valid_reply(const std::string& client) {
  return R"({"status": 200, "json": {"valid": true, "client": )" + client +
         R"(, "expires_at": "2030-01-01T00:00:00Z"}})";
}
const std::string kValid = valid_reply(R"({"client_id": "c1", "permissions": ["read"], "rate_limit_rps": 10})");

std::string body_reply(int status, const std::string& body) {
  std::string json;
  json::append_string(json, body);
  return R"({"status": )" + std::to_string(status) + R"(, "body": )" + json + "}";
}

class QuillmereClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new ServerProcess("validation_server.py");
    auto made = runtime::Runtime::create();
    ASSERT_TRUE(made.has_value());
    runtime_ = made->release();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete runtime_;
  }

  // Replaces the server's script (and forgets the requests it saw).
  static void script(const std::vector<std::string>& replies) {
    std::string list;
    for (const auto& reply : replies) list += (list.empty() ? "" : ",") + reply;
    server_->control("script", "{\"replies\": [" + list + "]}");
  }

  static json::Value seen() {
    auto parsed = json::parse_value(server_->control("requests"));
    EXPECT_TRUE(parsed.has_value());
    return std::move(*parsed);
  }
  static size_t request_count() { return seen().as_object().at("requests").as_array().size(); }

  static ClientConfig config(std::string url = server_->url(), uint64_t ttl = 3600, uint32_t retries = 3) {
    return ClientConfig{kKey, std::move(url), 30, ttl, retries};
  }

  static ClientResult create(ClientConfig c) {
    auto done = runtime_->block_on(QuillmereClient::create(std::move(c)));
    EXPECT_TRUE(done.has_value());
    return std::move(*done);
  }

  static Result<ValidatedClient, ClientError> validate(const QuillmereClient& client) {
    auto done = runtime_->block_on(client.validate());
    EXPECT_TRUE(done.has_value());
    return std::move(*done);
  }

  static ServerProcess* server_;
  static runtime::Runtime* runtime_;
};

ServerProcess* QuillmereClientTest::server_ = nullptr;
runtime::Runtime* QuillmereClientTest::runtime_ = nullptr;

TEST_F(QuillmereClientTest, RepliesThatEndConstructionAtOnceOrAfterEveryRetry) {
  struct Case {
    std::vector<std::string> replies;
    std::string error;  // display text; a trailing '*' means "starts with"
    size_t requests;
  };
  const Case cases[] = {
      {{body_reply(500, "")}, "Server unreachable: Server error (500 Internal Server Error)", 4},
      {{body_reply(401, "nope")}, "Authentication failed: Invalid API key (401): nope", 1},
      {{body_reply(404, "")}, "Authentication failed: Unexpected status 404 Not Found: ", 1},
      {{body_reply(418, "teapot")}, "Authentication failed: Unexpected status 418 I'm a teapot: teapot", 1},
      {{body_reply(299, "{}")}, "Server unreachable: Invalid response body: missing field `valid`*", 1},
      {{R"({"status": 200, "json": {"valid": false, "client": {"client_id": "c", "permissions": []},
           "expires_at": "2030-01-01T00:00:00Z"}})"},
       "Authentication failed: Server returned valid=false", 1},
      {{R"({"status": 200, "json": {"valid": true, "client": {"client_id": "c", "permissions": []}}})"},
       "Server unreachable: Invalid response body: missing field `expires_at`*", 1},
      {{valid_reply(R"({"client_id": "c", "permissions": [], "rate_limit_rps": -1})")},
       "Server unreachable: Invalid response body: invalid value: integer `-1`, expected u32*", 1},
      {{valid_reply(R"({"client_id": "c", "permissions": [], "rate_limit_rps": 1.5})")},
       "Server unreachable: Invalid response body: invalid type: floating point `1.5`*", 1},
      {{valid_reply(R"({"client_id": "c", "permissions": [], "rate_limit_rps": 4294967296})")},
       "Server unreachable: Invalid response body: invalid value*", 1},
      {{valid_reply(R"({"client_id": "c", "permissions": [], "metadata": {"a": 1}})")},
       "Server unreachable: Invalid response body: invalid type: integer `1`, expected a string*", 1},
      {{body_reply(200, R"({"valid": true, "valid": true})")},
       "Server unreachable: Invalid response body: duplicate field `valid`*", 1},
      {{body_reply(200, "not json")}, "Server unreachable: Invalid response body: expected ident*", 1},
      {{body_reply(200, "")}, "Server unreachable: Invalid response body: EOF while parsing a value*", 1},
  };
  for (const Case& c : cases) {
    script(c.replies);
    auto made = create(config());
    ASSERT_FALSE(made.has_value()) << c.error;
    const std::string shown = made.error().display();
    if (c.error.back() == '*') {
      EXPECT_EQ(shown.substr(0, c.error.size() - 1), c.error.substr(0, c.error.size() - 1)) << shown;
    } else {
      EXPECT_EQ(shown, c.error);
    }
    EXPECT_EQ(request_count(), c.requests) << c.error;
  }
}

TEST_F(QuillmereClientTest, RetriesServerErrorsWithGrowingWaitsThenSucceeds) {
  script({body_reply(503, ""), body_reply(503, ""), body_reply(503, ""), kValid});
  auto made = create(config());
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->validated().client_id, "c1");
  const json::Value report = seen();
  const auto& requests = report.as_object().at("requests").as_array();
  ASSERT_EQ(requests.size(), 4u);
  // Waits of 100, 200 and 400 ms, checked loosely: never shorter, and not
  // wildly longer.
  const double expected[] = {0.1, 0.2, 0.4};
  for (size_t i = 1; i < requests.size(); ++i) {
    const double gap = requests[i].as_object().at("time").as_f64() - requests[i - 1].as_object().at("time").as_f64();
    EXPECT_GE(gap, expected[i - 1] * 0.95) << i;
    EXPECT_LT(gap, expected[i - 1] + 2.0) << i;
  }
}

TEST_F(QuillmereClientTest, SendsTheKeyAsJsonToTheValidationPathWithoutTrailingSlashes) {
  script({kValid});
  auto made = create(config(server_->url() + "//"));
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(made->server_url(), server_->url());
  const json::Value report = seen();
  const auto& request = report.as_object().at("requests").as_array().at(0).as_object();
  EXPECT_EQ(request.at("path").as_string(), "/api/v1/auth/validate");
  EXPECT_EQ(request.at("body").as_string(), std::string("{\"api_key\":\"") + kKey + "\"}");
  EXPECT_EQ(request.at("headers").as_object().at("content-type").as_string(), "application/json");
}

TEST_F(QuillmereClientTest, AcceptsUnknownMembersTheArrayFormAndAbsentOptionalFields) {
  const std::pair<std::string, ValidatedClient> cases[] = {
      {R"({"status": 200, "json": {"extra": [1], "expires_at": "2030-01-01T00:00:00+02:00", "valid": true,
           "client": {"permissions": ["read"], "client_id": "c", "rate_limit_rps": null, "more": {}}}})",
       {"c", {"read"}, std::nullopt, {}}},
      {R"({"status": 200, "json": [true, ["c", [], 7, {"team": "x"}], "2030-01-01T00:00:00Z"]})",
       {"c", {}, 7u, {{"team", "x"}}}},
  };
  for (const auto& [reply, expected] : cases) {
    script({reply});
    auto made = create(config());
    ASSERT_TRUE(made.has_value()) << made.error().display();
    EXPECT_EQ(made->validated(), expected);
  }
}

TEST_F(QuillmereClientTest, ArgumentsAreCheckedKeyFirstWithoutSendingAnything) {
  script({kValid});
  const std::pair<ClientConfig, std::string> cases[] = {
      {{"", "", 30, 0, 3}, "Invalid argument: API key must not be empty"},
      {{" \t\xc2\xa0", server_->url(), 30, 0, 3}, "Invalid argument: API key must not be empty"},
      {{kKey, "  ", 30, 0, 3}, "Invalid argument: Server URL must not be empty"},
  };
  for (const auto& [c, error] : cases) {
    auto made = create(c);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().display(), error);
  }
  EXPECT_EQ(request_count(), 0u);
}

TEST_F(QuillmereClientTest, FailuresWithoutReplyAreRetriedAndCarryTheHttpText) {
  // A port that nothing listens on: bound once, then closed.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  const auto started = std::chrono::steady_clock::now();
  auto refused = create(config("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0, 2));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ClientError::Kind::ServerUnreachable);
  EXPECT_GT(refused.error().message.size(), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 290ms);  // waited 100 + 200 ms

  auto unparsable = create(config("not a url", 0, 0));
  ASSERT_FALSE(unparsable.has_value());
  EXPECT_EQ(unparsable.error().kind, ClientError::Kind::ServerUnreachable);

  // A time-out ends one attempt; the next one is answered.
  script({R"({"status": 200, "delay": 2, "body": ""})", kValid});
  ClientConfig slow = config();
  slow.timeout_secs = 1;
  auto made = create(slow);
  ASSERT_TRUE(made.has_value()) << made.error().display();
  EXPECT_EQ(request_count(), 2u);
}

TEST_F(QuillmereClientTest, ValidateAnswersFromTheCacheUntilInvalidatedOrStale) {
  script({kValid});
  auto made = create(config());
  ASSERT_TRUE(made.has_value());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(validate(*made)->client_id, "c1");
  EXPECT_EQ(request_count(), 1u);  // construction's only
  made->invalidate_cache();
  EXPECT_TRUE(validate(*made).has_value());
  EXPECT_EQ(request_count(), 2u);
  EXPECT_TRUE(validate(*made).has_value());
  EXPECT_EQ(request_count(), 2u);

  script({kValid});
  auto uncached = create(config(server_->url(), 0));
  ASSERT_TRUE(uncached.has_value());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(validate(*uncached).has_value());
  EXPECT_EQ(request_count(), 4u);

  script({kValid});
  auto short_lived = create(config(server_->url(), 1));
  ASSERT_TRUE(short_lived.has_value());
  EXPECT_TRUE(validate(*short_lived).has_value());
  EXPECT_EQ(request_count(), 1u);
  std::this_thread::sleep_for(1100ms);
  EXPECT_TRUE(validate(*short_lived).has_value());
  EXPECT_EQ(request_count(), 2u);

  // The largest time to live a caller can give means "never stale".
  script({kValid});
  auto forever = create(config(server_->url(), UINT64_MAX));
  ASSERT_TRUE(forever.has_value());
  EXPECT_TRUE(validate(*forever).has_value());
  EXPECT_EQ(request_count(), 1u);
}

TEST_F(QuillmereClientTest, LaterValidationsRefreshTheCacheButNotThePermissions) {
  script({kValid, valid_reply(R"({"client_id": "c1", "permissions": ["admin"]})")});
  auto made = create(config(server_->url(), 0));
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(made->has_permission("read"));
  EXPECT_FALSE(made->has_permission("Read"));
  EXPECT_FALSE(made->has_permission("read "));
  EXPECT_EQ(validate(*made)->permissions, std::vector<std::string>{"admin"});
  EXPECT_TRUE(made->has_permission("read"));
  EXPECT_FALSE(made->has_permission("admin"));
  EXPECT_EQ(made->validated().permissions, std::vector<std::string>{"read"});

  // A failed validation is returned; the next one asks again. Later
  // validations retry three times whatever construction allowed.
  script({kValid, body_reply(500, "")});
  auto once = create(config(server_->url(), 0, 0));
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(validate(*once).error().display(), "Server unreachable: Server error (500 Internal Server Error)");
  EXPECT_EQ(request_count(), 5u);
}

TEST_F(QuillmereClientTest, TheCacheLockIsNotHeldWhileTheServerIsAsked) {
  script({kValid, R"({"status": 200, "delay": 1, "json": {"valid": true, "client": {"client_id": "late",
          "permissions": []}, "expires_at": "2030-01-01T00:00:00Z"}})"});
  auto made = create(config());
  ASSERT_TRUE(made.has_value());
  made->invalidate_cache();
  std::thread asking([&] { EXPECT_EQ(validate(*made)->client_id, "late"); });
  std::this_thread::sleep_for(200ms);  // the request is on its way: the server answers after 1 s
  const auto started = std::chrono::steady_clock::now();
  made->invalidate_cache();
  EXPECT_FALSE(made->cached().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms);  // not behind the request
  asking.join();
  // The validation that was under way stores its result afterwards.
  EXPECT_EQ(made->cached()->client_id, "late");
  EXPECT_EQ(request_count(), 2u);
}

TEST_F(QuillmereClientTest, TheKeyNeverAppearsInAnErrorOrARepresentation) {
  const std::string key = kKey;
  script({body_reply(401, "unknown key " + key)});
  auto echoed = create(config());
  ASSERT_FALSE(echoed.has_value());
  EXPECT_EQ(echoed.error().display(), "Authentication failed: Invalid API key (401): unknown key ***");
  script({R"({"status": 200, "json": {"valid": ")" + key + R"("}})"});
  auto quoted = create(config());
  ASSERT_FALSE(quoted.has_value());
  EXPECT_EQ(quoted.error().display().find(key), std::string::npos) << quoted.error().display();

  script({kValid});
  auto made = create(config());
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->representation(), "QuillmereClient(client_id='c1', permissions=[\"read\"])");
}

TEST(ValidatedClientText, RepresentationQuotesPermissionsAndShowsTheRateLimit) {
  const std::pair<ValidatedClient, std::string> cases[] = {
      {{"c1", {"read", "write"}, 10u, {}},
       "ValidatedClient(client_id='c1', permissions=[\"read\", \"write\"], rate_limit_rps=Some(10))"},
      {{"it's", {}, std::nullopt, {}}, "ValidatedClient(client_id='it's', permissions=[], rate_limit_rps=None)"},
      {{"c", {"a\"b\\", std::string("\t\r\n\0", 4), "e\xcc\x81"}, 0u, {}},
       "ValidatedClient(client_id='c', permissions=[\"a\\\"b\\\\\", \"\\t\\r\\n\\0\", \"e\\u{301}\"], "
       "rate_limit_rps=Some(0))"},
  };
  for (const auto& [client, shown] : cases) EXPECT_EQ(client.representation(), shown);
}

TEST(Backoff, DoublesFromOneHundredMillisecondsAndStopsAtThirtySeconds) {
  EXPECT_EQ(backoff_delay(1), 100ms);
  EXPECT_EQ(backoff_delay(2), 200ms);
  EXPECT_EQ(backoff_delay(3), 400ms);
  EXPECT_EQ(backoff_delay(9), 25'600ms);
  for (uint32_t attempt : {10u, 11u, 40u, 64u, 65u, UINT32_MAX}) EXPECT_EQ(backoff_delay(attempt), kMaxBackoff);
}

TEST(MaskSecret, ReplacesEveryCopyOfTheSecret) {
  EXPECT_EQ(mask_secret("k1 and k1k1", "k1"), "*** and ******");
  EXPECT_EQ(mask_secret("nothing", "k1"), "nothing");
  EXPECT_EQ(mask_secret("kkk", "kk"), "***k");
}

}  // namespace
}  // namespace quillmere::client
