// No error text of the lakeFS backend or of its authentication methods shows
// a secret, even when the server's reply quotes back what it was sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "lakefs_fixture.hpp"
#include "util/base64.hpp"

namespace quillmere::storage {
namespace {

using testing::decision;
using testing::LakeFSTest;
using testing::lakefs_server;
using testing::run;
using testing::snapshot_of;

// A secret with a quote and a backslash, which the JSON login body escapes.
constexpr const char* kKey = "AKIAECHO";
constexpr const char* kSecret = R"(LAKEFS-SECRET-"zz9\q)";

class LakeFSSecretsTest : public LakeFSTest {
 protected:
  void SetUp() override {
    LakeFSTest::SetUp();
    lakefs_server().control("users", "{\"" + std::string(kKey) + "\":" + testing::json_text(kSecret) + "}");
  }
  static LakeFSConfig echo_config(std::optional<LakeFSAuth> auth = std::nullopt) {
    return {lakefs_server().url(), "quill", "main", kKey, kSecret, std::move(auth)};
  }
  // The next request whose path holds `path` gets `status` and a body that
  // quotes its Authorization header and its body.
  static void echo_next(const std::string& path, int status = 500) {
    lakefs_server().control("fault", R"({"path":")" + path + R"(","nth":1,"status":)" + std::to_string(status) +
                                         R"(,"echo":true})");
  }
  // The Authorization values and bodies the server saw, which an echo quotes.
  static std::vector<std::string> sent_texts() {
    std::vector<std::string> out;
    for (const auto& r : testing::seen_requests()) {
      std::string value = r.header("authorization");
      if (value.starts_with("Basic ") || value.starts_with("Bearer ")) value = value.substr(value.find(' ') + 1);
      if (!value.empty()) out.push_back(value);
    }
    return out;
  }
};

// `text` shows the mask, and no secret in any form listed.
void expect_hidden(const std::string& text, const std::vector<std::string>& secrets) {
  EXPECT_NE(text.find("echo "), std::string::npos) << text;
  EXPECT_NE(text.find("***"), std::string::npos) << text;
  for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
}

TEST_F(LakeFSSecretsTest, EveryCallOfTheBackendMasksTheEchoedBasicHeader) {
  const std::vector<std::string> secrets = {kSecret, base64_encode(std::string(kKey) + ":" + kSecret)};
  auto lakefs = backend(echo_config());
  const auto error_of = [](auto outcome) { return outcome.has_value() ? std::string() : outcome.error().display(); };
  const std::vector<std::pair<std::string, std::function<std::string()>>> calls = {
      {"/refs/main/objects", [&] { return error_of(run(lakefs.load("x"))); }},
      {"/objects/stat", [&] { return error_of(run(lakefs.delete_("x"))); }},
      {"/objects/ls", [&] { return error_of(run(lakefs.query({}))); }},
      {"/staging/backing", [&] { return error_of(run(lakefs.save_decision(decision("a")))); }},
      {"/branches/main/objects", [&] { return error_of(run(lakefs.save_decision(decision("b")))); }},
      {"/commits", [&] {
         run(lakefs.save(snapshot_of({decision("c")})));
         return error_of(run(lakefs.flush()));
       }},
  };
  for (const auto& [path, call] : calls) {
    SCOPED_TRACE(path);
    echo_next(path);
    expect_hidden(call(), secrets);
  }
  // A staging reply is quoted whole when it lacks the upload URL.
  script("staging", 200, R"({"physical_address":"local://quill/data/x","presigned_url":null,"note":"echo )" +
                             secrets[1] + R"("})");
  expect_hidden(error_of(run(lakefs.save_decision(decision("d")))), secrets);
}

TEST_F(LakeFSSecretsTest, LoginFailuresMaskWhatTheLoginSent) {
  const std::string code = "c0de+/=&LAKEFS-CODE";
  const std::string assertion = "PHNhbWw+SAML-ASSERTION==";
  const std::string web_identity = "eyJ+web/identity=";
  struct Case {
    LakeFSAuth::Method method;
    std::string path;
    std::vector<std::string> secrets;  // as given and as the body carries them
  };
  const std::vector<Case> cases = {
      {LakeFSAuth::Token{kKey, kSecret}, "/api/v1/auth/login", {kSecret, R"(LAKEFS-SECRET-\"zz9\\q)"}},
      {LakeFSAuth::Oidc{code}, "/api/v1/oidc/login", {code, "c0de%2B%2F%3D%26LAKEFS-CODE"}},
      {LakeFSAuth::Saml{assertion}, "/auth/external/saml", {assertion, "PHNhbWw%2BSAML-ASSERTION%3D%3D"}},
      {LakeFSAuth::Sts{web_identity}, "/sts/login", {web_identity, "eyJ%2Bweb%2Fidentity%3D"}},
  };
  for (const auto& c : cases) {
    auto lakefs = backend(echo_config(LakeFSAuth{c.method}));
    SCOPED_TRACE(std::string(lakefs.auth().name()));
    echo_next(c.path, 401);
    auto direct = run(lakefs.auth().authenticate());
    ASSERT_FALSE(direct.has_value());
    expect_hidden(direct.error().display(), c.secrets);
    echo_next(c.path, 401);
    auto through_backend = run(lakefs.load("x"));
    ASSERT_FALSE(through_backend.has_value());
    expect_hidden(through_backend.error().display(), c.secrets);
  }
}

TEST_F(LakeFSSecretsTest, FetchedTokensAndKeysAreMaskedToo) {
  unsetenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
  const IamEndpoints loopback{lakefs_server().url() + "/container", lakefs_server().url()};
  const std::vector<LakeFSAuth::Method> methods = {LakeFSAuth::Token{kKey, kSecret}, LakeFSAuth::Oidc{"code"},
                                                   LakeFSAuth::Sts{"web-identity"}, LakeFSAuth::Iam{loopback}};
  for (const auto& method : methods) {
    lakefs_server().control("reset");
    lakefs_server().control("users", "{\"" + std::string(kKey) + "\":" + testing::json_text(kSecret) + "}");
    auto lakefs = backend(echo_config(LakeFSAuth{method}));
    SCOPED_TRACE(std::string(lakefs.auth().name()));
    ASSERT_TRUE(*run(lakefs.health_check()));
    echo_next("/refs/main/objects");
    auto loaded = run(lakefs.load("x"));
    ASSERT_FALSE(loaded.has_value());
    // The session token, the fetched key's secret and the Base64 of the pair.
    std::vector<std::string> secrets = sent_texts();
    ASSERT_FALSE(secrets.empty());
    expect_hidden(loaded.error().display(), secrets);
  }
}

TEST_F(LakeFSSecretsTest, ATokenJustReplacedIsStillMasked) {
  // A request sent just before a new login carries the old token.
  uint64_t now = 1'800'000'000;
  auto made = make_auth_provider(LakeFSAuth{LakeFSAuth::Token{kKey, kSecret}}, lakefs_server().url(), [&] { return now; });
  ASSERT_TRUE(made.has_value());
  const auto& token = **made;
  script("token", 200, R"({"token":"jwt-first","token_expiration":1800000600})");
  script("token", 200, R"({"token":"jwt-second","token_expiration":1800001200})");
  script("token", 200, R"({"token":"jwt-third","token_expiration":1800001800})");
  for (const char* expected : {"Bearer jwt-first", "Bearer jwt-second", "Bearer jwt-third"}) {
    EXPECT_EQ(*run(token.authenticate()), expected);
    now += 600;
  }
  EXPECT_EQ(token.secrets().apply("jwt-first jwt-second jwt-third"), "jwt-first *** ***");
}

}  // namespace
}  // namespace quillmere::storage
