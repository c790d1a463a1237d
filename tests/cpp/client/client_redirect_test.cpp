// The validation request redirected with each code: within the server's
// origin it arrives again as the same POST with the key; to another origin
// the key is never sent there and the attempt counts as no reply (retried).
#include <gtest/gtest.h>

#include <string>

#include "../support/server_process.hpp"
#include "client/quillmere_client.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::client {
namespace {

using testing::ServerProcess;

constexpr const char* kKey = "qv-redirected-key-0007";
constexpr const char* kValidatePath = "/api/v1/auth/validate";

std::string redirect_reply(int status, const std::string& location) {
  std::string quoted;
  json::append_string(quoted, location);
  return R"({"status": )" + std::to_string(status) + R"(, "body": "", "headers": {"Location": )" + quoted + "}}";
}
constexpr const char* kValid =
    R"({"status": 200, "json": {"valid": true, "client": {"client_id": "c1", "permissions": ["read"]},
        "expires_at": "2030-01-01T00:00:00Z"}})";

TEST(ClientRedirect, EachCodeKeepsTheKeyOnTheServersOrigin) {
  ServerProcess server("validation_server.py");
  ServerProcess elsewhere("http_test_server.py");
  auto made_runtime = runtime::Runtime::create();
  ASSERT_TRUE(made_runtime.has_value());
  std::unique_ptr<runtime::Runtime> runtime = std::move(*made_runtime);

  for (int status : {301, 302, 303, 307, 308}) {
    for (bool same_origin : {true, false}) {
      const std::string label = std::to_string(status) + (same_origin ? " same origin" : " other origin");
      const std::string to = (same_origin ? server.url() : elsewhere.url()) + kValidatePath;
      server.control("script", "{\"replies\": [" + redirect_reply(status, to) + (same_origin ? std::string(",") + kValid : "") + "]}");
      auto done = runtime->block_on(QuillmereClient::create({kKey, server.url(), 10, 60, 1}));
      ASSERT_TRUE(done.has_value());

      auto seen = json::parse_value(server.control("requests"));
      const auto& requests = seen->as_object().at("requests").as_array();
      auto stats = json::parse_value(elsewhere.control("stats"));
      EXPECT_TRUE(stats->as_object().at("requests").as_array().empty()) << label;
      // Two requests either way: the redirected one and its follow-up, or
      // the first attempt and its retry.
      ASSERT_EQ(requests.size(), 2u) << label;
      for (const json::Value& request : requests) {
        EXPECT_EQ(request.as_object().at("method").as_string(), "POST") << label;
        EXPECT_EQ(request.as_object().at("body").as_string(), std::string(R"({"api_key":")") + kKey + "\"}") << label;
      }
      if (same_origin) {
        ASSERT_TRUE(done->has_value()) << label << ": " << done->error().display();
        EXPECT_EQ((*done)->validated().client_id, "c1");
      } else {
        ASSERT_FALSE(done->has_value()) << label;
        EXPECT_EQ(done->error().display(), "Server unreachable: redirect failed: " + http::status_text(status) +
                                               " to another origin (" + elsewhere.url() + ") not followed");
      }
    }
  }
}

}  // namespace
}  // namespace quillmere::client
