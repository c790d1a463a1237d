// The authentication methods of the lakeFS backend against the loopback
// lakeFS test server, which also plays the login and credential services.
#include "storage/lakefs/auth.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "lakefs_fixture.hpp"
#include "util/base64.hpp"

namespace quillmere::storage {
namespace {

using testing::lakefs_server;
using testing::LakeFSTest;
using testing::run;
using testing::seen_requests;
using testing::SeenRequest;

class LakeFSAuthTest : public LakeFSTest {
 protected:
  void SetUp() override {
    LakeFSTest::SetUp();
    now_->store(kStart);
    unsetenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
  }

  std::shared_ptr<const LakeFSAuthProvider> provider(LakeFSAuth::Method method) {
    auto made = make_auth_provider(LakeFSAuth{std::move(method)}, lakefs_server().url(), [now = now_] { return now->load(); });
    EXPECT_TRUE(made.has_value());
    return *made;
  }
  // Loopback in place of the platform's link-local services.
  static IamEndpoints loopback_iam() { return {lakefs_server().url() + "/container", lakefs_server().url()}; }

  static size_t count(const std::string& path) {
    size_t n = 0;
    for (const auto& r : seen_requests()) n += r.path == path;
    return n;
  }
  static std::string login_reply(std::string_view token, std::optional<uint64_t> expiration) {
    return "{\"token\":\"" + std::string(token) + "\"" +
           (expiration ? ",\"token_expiration\":" + std::to_string(*expiration) : std::string()) + "}";
  }

  static constexpr uint64_t kStart = 1'800'000'000;
  std::shared_ptr<std::atomic<uint64_t>> now_ = std::make_shared<std::atomic<uint64_t>>(kStart);
};

TEST_F(LakeFSAuthTest, BasicIsComputedOnceAndNeverFails) {
  auto basic = provider(LakeFSAuth::Basic{"key", "s3cr:t"});
  EXPECT_EQ(basic->name(), "basic");
  EXPECT_EQ(*run(basic->authenticate()), "Basic " + base64_encode("key:s3cr:t"));
  EXPECT_EQ(*run(basic->authenticate()), "Basic a2V5OnMzY3I6dA==");
  EXPECT_TRUE(seen_requests().empty());
}

TEST_F(LakeFSAuthTest, TokenLoginIsCachedUntilAMinuteBeforeExpiry) {
  auto token = provider(LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey});
  EXPECT_EQ(token->name(), "token");
  script("token", 200, login_reply("first", kStart + 600));
  script("token", 200, login_reply("second", std::nullopt));
  EXPECT_EQ(*run(token->authenticate()), "Bearer first");
  now_->store(kStart + 539);
  EXPECT_EQ(*run(token->authenticate()), "Bearer first");
  now_->store(kStart + 540);  // 60 s before expiry: log in again
  EXPECT_EQ(*run(token->authenticate()), "Bearer second");
  now_->store(kStart + 540 + 3539);  // no expiration: an hour from the login
  EXPECT_EQ(*run(token->authenticate()), "Bearer second");
  now_->store(kStart + 540 + 3540);
  run(token->authenticate());
  EXPECT_EQ(count("/api/v1/auth/login"), 3u);

  const SeenRequest login = seen_requests().front();
  EXPECT_EQ(login.method, "POST");
  EXPECT_EQ(login.body, R"({"access_key_id":"AKIAQUILL","secret_access_key":"quill-secret"})");
  EXPECT_EQ(login.header("content-type"), "application/json");
  EXPECT_EQ(login.header("authorization"), "");
}

TEST_F(LakeFSAuthTest, ATokenNearItsExpiryLogsInEveryTime) {
  auto token = provider(LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey});
  script("token", 200, login_reply("brief", kStart + 59));
  run(token->authenticate());
  run(token->authenticate());
  EXPECT_EQ(count("/api/v1/auth/login"), 2u);
}

TEST_F(LakeFSAuthTest, LoginFailuresKeepTheOldEntryAndTryAgainNextTime) {
  auto token = provider(LakeFSAuth::Token{testing::kAccessKey, "wrong"});
  auto refused = run(token->authenticate());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(),
            "Connection error: Token login returned 401 Unauthorized: {\"message\": \"error authenticating request\"}\n");
  EXPECT_EQ(refused.error().display().find("wrong"), std::string::npos) << "no secret in the text";

  script("token", 200, R"({"token_expiration":1})");
  auto unreadable = run(token->authenticate());
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_TRUE(unreadable.error().display().starts_with(
      "Connection error: Failed to parse login response: missing field `token`"))
      << unreadable.error().display();

  script("token", 200, R"({"token":"bad\u0001token"})");
  auto invalid = run(token->authenticate());
  ASSERT_FALSE(invalid.has_value());
  EXPECT_TRUE(invalid.error().display().starts_with("Connection error: Invalid Bearer header: "));
  EXPECT_EQ(invalid.error().display().find("bad"), std::string::npos);

  // A failed refresh leaves the entry it could not replace.
  auto kept = provider(LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey});
  script("token", 200, login_reply("old", kStart + 600));
  EXPECT_EQ(*run(kept->authenticate()), "Bearer old");
  now_->store(kStart + 550);
  script("token", 401, R"({"message":"error authenticating request"})");
  EXPECT_FALSE(run(kept->authenticate()).has_value());
  const size_t logins = count("/api/v1/auth/login");
  now_->store(kStart + 100);
  EXPECT_EQ(*run(kept->authenticate()), "Bearer old");
  EXPECT_EQ(count("/api/v1/auth/login"), logins);
}

TEST_F(LakeFSAuthTest, OidcAndSamlSendTheirValuesFormEncoded) {
  const std::string awkward = "a+b/c=d&e f";
  struct Case {
    LakeFSAuth::Method method;
    std::string name, path, body, route, parse_message;
  };
  const std::vector<Case> cases = {
      {LakeFSAuth::Oidc{awkward}, "oidc", "/api/v1/oidc/login", "code=a%2Bb%2Fc%3Dd%26e+f", "oidc",
       "Connection error: Failed to parse OIDC response: "},
      {LakeFSAuth::Saml{awkward}, "saml", "/api/v1/auth/external/saml", "SAMLResponse=a%2Bb%2Fc%3Dd%26e+f", "saml",
       "Connection error: Failed to parse SAML response: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lakefs_server().control("reset");
    auto method = provider(c.method);
    EXPECT_EQ(method->name(), c.name);
    script(c.route, 200, login_reply("tok-" + c.name, std::nullopt));
    EXPECT_EQ(*run(method->authenticate()), "Bearer tok-" + c.name);
    const SeenRequest login = seen_requests().front();
    EXPECT_EQ(login.path, c.path);
    EXPECT_EQ(login.body, c.body);
    EXPECT_EQ(login.header("content-type"), "application/x-www-form-urlencoded");

    now_->store(kStart + 3540);
    script(c.route, 200, "[]");
    auto failed = run(method->authenticate());
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().display().starts_with(c.parse_message)) << failed.error().display();
    now_->store(kStart);
  }
}

TEST_F(LakeFSAuthTest, StsSendsBasicOverItsTemporaryKeys) {
  auto sts = provider(LakeFSAuth::Sts{"web+identity"});
  EXPECT_EQ(sts->name(), "sts");
  script("sts", 200,
         R"({"Credentials":{"AccessKeyId":"ASIA1","SecretAccessKey":"tmp","SessionToken":"sess","Expiration":)" +
             std::to_string(kStart + 120) + "}}");
  EXPECT_EQ(*run(sts->authenticate()), "Basic " + base64_encode("ASIA1:tmp"));
  const SeenRequest login = seen_requests().front();
  EXPECT_EQ(login.path, "/sts/login");
  EXPECT_EQ(login.body, "Action=AssumeRoleWithWebIdentity&WebIdentityToken=web%2Bidentity&Version=2011-06-15");
  now_->store(kStart + 61);
  run(sts->authenticate());
  EXPECT_EQ(count("/sts/login"), 2u) << "expired 60 s early";

  now_->store(kStart + 10'000);
  script("sts", 500, R"({"message":"down"})");
  auto failed = run(sts->authenticate());
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().display().starts_with("Connection error: STS login returned 500 Internal Server Error: "));
}

TEST_F(LakeFSAuthTest, IamFallsBackFromTheContainerEndpointToInstanceMetadata) {
  auto iam = provider(LakeFSAuth::Iam{loopback_iam()});
  EXPECT_EQ(iam->name(), "iam");

  // No container variable: straight to the metadata service's three calls.
  script("imds_credentials", 200, R"({"accessKeyId":"ASIALOWER","secretAccessKey":"lower","token":"t"})");
  EXPECT_EQ(*run(iam->authenticate()), "Basic " + base64_encode("ASIALOWER:lower"));
  auto requests = seen_requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].path, "/latest/api/token");
  EXPECT_EQ(requests[0].header("x-aws-ec2-metadata-token-ttl-seconds"), "21600");
  EXPECT_EQ(requests[1].path, "/latest/meta-data/iam/security-credentials/");
  EXPECT_EQ(requests[1].header("x-aws-ec2-metadata-token"), "imds-session-token");
  EXPECT_EQ(requests[2].path, "/latest/meta-data/iam/security-credentials/quill-role") << "role name trimmed";
  for (const auto& r : requests) EXPECT_EQ(r.header("authorization"), "");

  now_->store(kStart + 3539);
  run(iam->authenticate());
  EXPECT_EQ(seen_requests().size(), 3u) << "cached for 3540 s";

  // The container endpoint answering 404 is passed over without a trace.
  lakefs_server().control("reset");
  now_->store(kStart + 3540);
  setenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI", "/v2/credentials/abc", 1);
  script("container", 404, R"({"message":"no"})");
  ASSERT_TRUE(run(iam->authenticate()).has_value());
  requests = seen_requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, "/container/v2/credentials/abc");

  // A container endpoint that answers is used alone.
  lakefs_server().control("reset");
  now_->store(kStart + 2 * 3540);
  script("container", 200, R"({"AccessKeyId":"ASIACONT","SecretAccessKey":"cont","Token":"x"})");
  EXPECT_EQ(*run(iam->authenticate()), "Basic " + base64_encode("ASIACONT:cont"));
  EXPECT_EQ(seen_requests().size(), 1u);
  unsetenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
}

TEST_F(LakeFSAuthTest, IamReportsAMetadataServiceItCannotReach) {
  auto iam = provider(LakeFSAuth::Iam{{"http://127.0.0.1:1", "http://127.0.0.1:1"}});
  auto failed = run(iam->authenticate());
  ASSERT_FALSE(failed.has_value());
  EXPECT_TRUE(failed.error().display().starts_with("Connection error: IAM: Failed to fetch IMDS token: "));

  auto unreadable = provider(LakeFSAuth::Iam{loopback_iam()});
  script("imds_credentials", 200, R"({"AccessKeyId":"only"})");
  auto parse = run(unreadable->authenticate());
  ASSERT_FALSE(parse.has_value());
  EXPECT_TRUE(parse.error().display().starts_with(
      "Connection error: IAM: Failed to parse credentials: missing field `SecretAccessKey`"))
      << parse.error().display();
}

// What the metadata service and the environment hand over can only fill in
// a path: a role name stays one segment, a relative URI that is no path is
// not used.
TEST_F(LakeFSAuthTest, IamKeepsOutsideTextInsideItsPath) {
  auto iam = provider(LakeFSAuth::Iam{loopback_iam()});
  setenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI", "@127.0.0.1:1/elsewhere", 1);
  script("imds_role", 200, R"("../../api/v1/x?y=1")");
  ASSERT_TRUE(run(iam->authenticate()).has_value());
  auto requests = seen_requests();
  ASSERT_EQ(requests.size(), 3u) << "the container endpoint is not asked";
  EXPECT_EQ(requests[2].path, "/latest/meta-data/iam/security-credentials/..%2F..%2Fapi%2Fv1%2Fx%3Fy=1");

  lakefs_server().control("reset");
  now_->store(kStart + 3540);
  unsetenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
  script("imds_role", 200, R"("..")");
  ASSERT_TRUE(run(iam->authenticate()).has_value());
  EXPECT_EQ(seen_requests()[2].path, "/latest/meta-data/iam/security-credentials/%2E%2E");
}

// A backend authenticating by token sends the Bearer value on every call and
// logs in once for all of them.
TEST_F(LakeFSAuthTest, ABackendSendsTheMethodsHeader) {
  auto lakefs = backend(config(LakeFSAuth{LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey}}));
  EXPECT_EQ(lakefs.auth().name(), "token");
  EXPECT_TRUE(*run(lakefs.health_check()));
  EXPECT_TRUE(*run(lakefs.health_check()));
  auto requests = seen_requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/api/v1/auth/login");
  EXPECT_TRUE(requests[1].header("authorization").starts_with("Bearer jwt-"));
  EXPECT_EQ(requests[2].header("authorization"), requests[1].header("authorization"));
}

}  // namespace
}  // namespace quillmere::storage
