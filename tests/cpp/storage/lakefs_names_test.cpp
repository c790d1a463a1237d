// A repository or branch name reaches only its own resource, and the
// endpoint may be written as the server root or as its API root.
#include <gtest/gtest.h>

#include "lakefs_fixture.hpp"

namespace quillmere::storage {
namespace {

using namespace std::string_literals;
using testing::decision;
using testing::LakeFSTest;
using testing::lakefs_server;
using testing::run;
using testing::seen_requests;
using testing::snapshot_of;

LakeFSConfig named(std::string endpoint, std::string repository, std::string branch,
                   std::optional<LakeFSAuth> auth = std::nullopt) {
  return {std::move(endpoint), std::move(repository), std::move(branch), testing::kAccessKey, testing::kSecretKey,
          std::move(auth)};
}

// The test server holds one repository, "quill", with one branch, "main".
TEST_F(LakeFSTest, ANameStaysInsideItsPathSegment) {
  const std::string url = lakefs_server().url();
  // Each would reach quill/main if its text were read as part of the path.
  auto climbing = backend(named(url, "decoy", "../../quill/branches/main"));
  run(climbing.save(snapshot_of({decision("a")})));
  EXPECT_FALSE(run(climbing.flush()).has_value());
  EXPECT_TRUE(testing::control_json("state").as_object().at("commits").as_array().empty());
  EXPECT_EQ(seen_requests().front().path,
            "/api/v1/repositories/decoy/branches/..%2F..%2Fquill%2Fbranches%2Fmain/staging/backing");

  EXPECT_FALSE(*run(backend(named(url, "quill#x", "main")).health_check()));
  EXPECT_FALSE(*run(backend(named(url, "quill/", "main")).health_check()));
  EXPECT_FALSE(*run(backend(named(url, "..", "main")).health_check()));

  lakefs_server().control("reset");
  EXPECT_FALSE(run(backend(named(url, "quill", "main?x=1")).load("id")).has_value());
  const auto seen = seen_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/api/v1/repositories/quill/refs/main%3Fx=1/objects");
  ASSERT_EQ(seen[0].query.size(), 1u);
  EXPECT_EQ(seen[0].query_value("path"), "snapshots/id.json");
}

TEST_F(LakeFSTest, ANulOrAHostlessEndpointIsRefusedAtConstruction) {
  const std::string url = lakefs_server().url();
  const std::pair<LakeFSConfig, std::string> refused[] = {
      {named(url, "qu\0ill"s, "main"), "repository must not contain a NUL byte"},
      {named(url, "quill", "main\0x"s), "branch must not contain a NUL byte"},
      {named(url + "\0/evil"s, "quill", "main"), "endpoint must not contain a NUL byte"},
      {named("http://", "quill", "main"), "endpoint names no host"},
      {named("http:///api/v1", "quill", "main"), "endpoint names no host"},
  };
  for (const auto& [config, text] : refused) {
    EXPECT_EQ(LakeFSBackend::check_config(config).error().display(), text);
    auto made = LakeFSBackend::create(config);
    ASSERT_FALSE(made.has_value()) << text;
    EXPECT_EQ(made.error().display(), "Connection error: " + text);
  }
  EXPECT_TRUE(seen_requests().empty());
}

TEST_F(LakeFSTest, AnEndpointEndingInTheApiRootIsTheServerRoot) {
  const std::string url = lakefs_server().url();
  for (const std::string& endpoint : {url + "/api/v1", url + "/api/v1/", url + "//api/v1//"}) {
    SCOPED_TRACE(endpoint);
    lakefs_server().control("reset");
    auto lakefs = backend(named(endpoint, "quill", "main", LakeFSAuth{LakeFSAuth::Token{testing::kAccessKey, testing::kSecretKey}}));
    EXPECT_EQ(lakefs.endpoint(), url);
    EXPECT_TRUE(*run(lakefs.health_check()));
    const auto seen = seen_requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/api/v1/auth/login");
    EXPECT_EQ(seen[1].path, "/api/v1/repositories/quill");
  }
  // Only a path ends in the API root: here "api" is the host.
  EXPECT_EQ(backend(named("http://api/v1", "quill", "main")).endpoint(), "http://api/v1");
  EXPECT_EQ(backend(named("http://host/base/api/v1", "quill", "main")).endpoint(), "http://host/base");
}

}  // namespace
}  // namespace quillmere::storage
