#include "util/argument_check.hpp"

#include <gtest/gtest.h>

#include "util/url_host.hpp"

namespace quillmere {
namespace {

using namespace std::string_view_literals;

TEST(UrlHost, IsThePlaceBetweenSchemeAndPath) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"http://127.0.0.1:8000/api", "127.0.0.1"},
      {"https://user:pw@Host.Example/x?y#z", "Host.Example"},
      {"http://[::1]:8000", "[::1]"},
      {"http://a@b@host/", "host"},
      {"http://", ""},
      {"http:///api/v1", ""},
      {"http://:8000/", ""},
      {"http://user@/", ""},
      {"http://[::1", ""},
      {"localhost:8000", std::nullopt},              // no scheme: curl guesses one
      {"host/p?next=http://", std::nullopt},         // "://" only in the query
      {"1http://host", std::nullopt},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(url_host(url), host) << url;
}

TEST(ArgumentCheck, RefusesANulAndAServerUrlWithoutHost) {
  EXPECT_TRUE(refuse_nul("branch", "main").has_value());
  EXPECT_EQ(refuse_nul("branch", "ma\0in"sv).error().display(), "branch must not contain a NUL byte");
  EXPECT_TRUE(check_server_url("endpoint", "http://127.0.0.1:1").has_value());
  EXPECT_TRUE(check_server_url("endpoint", "localhost:8000").has_value());
  EXPECT_EQ(check_server_url("endpoint", "http://h\0st"sv).error().display(), "endpoint must not contain a NUL byte");
  // The URL is not quoted: it may hold credentials.
  EXPECT_EQ(check_server_url("server_url", "http://user:pw@/").error().display(), "server_url names no host");
}

}  // namespace
}  // namespace quillmere
