// Every lakeFS call that carries a credential or changes state, redirected
// by the server with each code: within the server's origin it arrives again
// with its method and body and the operation completes; to another origin
// nothing is sent there and the operation fails, naming the redirect.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "lakefs_fixture.hpp"
#include "storage/lakefs/auth.hpp"

namespace quillmere::storage {
namespace {

using testing::lakefs_server;
using testing::run;
using testing::seen_requests;

class LakeFSRedirectTest : public testing::LakeFSTest {
 protected:
  static void SetUpTestSuite() { elsewhere_ = new quillmere::testing::ServerProcess("http_test_server.py"); }
  static void TearDownTestSuite() { delete elsewhere_; }
  void SetUp() override {
    LakeFSTest::SetUp();
    unsetenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");  // the IAM method goes to the metadata service
  }

  static size_t requests_elsewhere() {
    auto stats = json::parse_value(elsewhere_->control("stats"));
    return stats->as_object().at("requests").as_array().size();
  }

  static inline quillmere::testing::ServerProcess* elsewhere_ = nullptr;
};

// The operation's error display text, or empty when it succeeded.
using Operation = std::function<std::string()>;

template <class T>
std::string error_of(const StorageResult<T>& result) {
  return result ? std::string() : result.error().display();
}

Operation login(LakeFSAuth::Method method) {
  return [method] {
    auto provider = make_auth_provider(LakeFSAuth{method}, lakefs_server().url(), system_unix_seconds);
    if (!provider) return provider.error().display();
    return error_of(run((*provider)->authenticate()));
  };
}

std::string save_decision() {
  auto made = LakeFSBackend::create({lakefs_server().url(), "quill", "main", testing::kAccessKey, testing::kSecretKey, {}});
  return error_of(run(made->save_decision(testing::decision("redirected"))));
}

std::string flush_one() {
  auto made = LakeFSBackend::create({lakefs_server().url(), "quill", "main", testing::kAccessKey, testing::kSecretKey, {}});
  (void)run(made->save(testing::snapshot_of({testing::decision("redirected")})));
  return error_of(run(made->flush()));
}

TEST_F(LakeFSRedirectTest, EachCallStaysOnTheServersOriginWithMethodAndBody) {
  enum class Leaves { Nothing, AnObject, ACommit };  // on the branch, when it succeeds
  struct Call {
    const char* name;
    const char* method;
    const char* path;  // the server's fault matches paths that hold it
    Operation operation;
    Leaves leaves;
  };
  const IamEndpoints iam{lakefs_server().url() + "/container", lakefs_server().url()};
  const Call calls[] = {
      {"token login", "POST", "/api/v1/auth/login", login(LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey}), Leaves::Nothing},
      {"OIDC login", "POST", "/api/v1/oidc/login", login(LakeFSAuth::Oidc{"oidc-code"}), Leaves::Nothing},
      {"SAML login", "POST", "/api/v1/auth/external/saml", login(LakeFSAuth::Saml{"saml-assertion"}), Leaves::Nothing},
      {"STS login", "POST", "/sts/login", login(LakeFSAuth::Sts{"web-identity"}), Leaves::Nothing},
      {"IAM session token", "PUT", "/latest/api/token", login(LakeFSAuth::Iam{iam}), Leaves::Nothing},
      {"IAM credentials", "GET", "/security-credentials/quill-role", login(LakeFSAuth::Iam{iam}), Leaves::Nothing},
      {"staging location", "GET", "/staging/backing", save_decision, Leaves::AnObject},
      {"presigned upload", "PUT", "/_store/", save_decision, Leaves::AnObject},
      {"staging link", "PUT", "/branches/main/objects", save_decision, Leaves::AnObject},
      {"commit", "POST", "/commits", flush_one, Leaves::ACommit},
  };
  for (int status : {301, 302, 303, 307, 308}) {
    for (const Call& call : calls) {
      for (bool same_origin : {true, false}) {
        const std::string label = std::to_string(status) + " " + call.name + (same_origin ? ", same origin" : ", other origin");
        lakefs_server().control("reset");
        const std::string to = same_origin ? lakefs_server().url() : elsewhere_->url();
        lakefs_server().control("fault", std::string("{\"method\":\"") + call.method + "\",\"path\":\"" + call.path +
                                             "\",\"nth\":1,\"status\":" + std::to_string(status) +
                                             ",\"location\":" + testing::json_text(to) + "}");
        const size_t elsewhere_before = requests_elsewhere();
        const std::string error = call.operation();

        std::vector<testing::SeenRequest> redirected;
        for (auto& r : seen_requests()) {
          if (r.method == call.method && r.path.find(call.path) != std::string::npos) redirected.push_back(r);
        }
        const json::Value state = testing::control_json("state");
        const bool stored = !state.as_object().at("objects").as_object().empty();
        const size_t commits = state.as_object().at("commits").as_array().size();
        if (same_origin) {
          EXPECT_EQ(error, "") << label;
          EXPECT_EQ(redirected.size(), 2u) << label;
          if (redirected.size() == 2) {
            EXPECT_EQ(redirected[1].body, redirected[0].body) << label;
            EXPECT_EQ(redirected[1].header("authorization"), redirected[0].header("authorization")) << label;
          }
          EXPECT_EQ(stored, call.leaves != Leaves::Nothing) << label;
          EXPECT_EQ(commits, call.leaves == Leaves::ACommit ? 1u : 0u) << label;
        } else {
          const std::string named = "redirect failed: " + http::status_text(status) + " to another origin (" +
                                    elsewhere_->url() + ") not followed";
          EXPECT_NE(error.find(named), std::string::npos) << label << ": " << error;
          EXPECT_EQ(redirected.size(), 1u) << label;
          EXPECT_EQ(requests_elsewhere(), elsewhere_before) << label;
          EXPECT_EQ(commits, 0u) << label;
          if (call.leaves == Leaves::AnObject) EXPECT_FALSE(stored) << label;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillmere::storage
