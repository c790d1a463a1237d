#pragma once
// What the lakeFS tests share: one loopback lakeFS test server for the whole
// program (reset before each test), backends pointed at it, and the server's
// record of the requests it saw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/server_process.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "storage/lakefs/backend.hpp"
#include "storage_fixture.hpp"

namespace quillmere::storage::testing {

inline constexpr const char* kAccessKey = "AKIAQUILL";
inline constexpr const char* kSecretKey = "quill-secret";

inline quillmere::testing::ServerProcess& lakefs_server() {
  static quillmere::testing::ServerProcess server("lakefs_server.py");
  return server;
}

// One request as the server saw it.
struct SeenRequest {
  std::string method;
  std::string path;
  json::Array query;  // [name, value] pairs
  json::Object headers;
  std::string body;

  std::string query_value(std::string_view name) const {
    for (const auto& pair : query) {
      if (pair.as_array()[0].as_string() == name) return pair.as_array()[1].as_string();
    }
    return {};
  }
  std::string header(std::string_view name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second.as_string();
  }
};

inline json::Value control_json(const std::string& name, const std::string& payload = "null") {
  auto parsed = json::parse_value(lakefs_server().control(name, payload));
  return parsed ? *parsed : json::Value();
}

inline std::vector<SeenRequest> seen_requests() {
  std::vector<SeenRequest> out;
  const json::Value requests = control_json("requests");
  for (const auto& r : requests.as_array()) {
    const auto& o = r.as_object();
    out.push_back({o.at("method").as_string(), o.at("path").as_string(), o.at("query").as_array(),
                   o.at("headers").as_object(), o.at("body").as_string()});
  }
  return out;
}

inline std::string json_text(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

class LakeFSTest : public ::testing::Test {
 protected:
  void SetUp() override { lakefs_server().control("reset"); }

  static LakeFSConfig config(std::optional<LakeFSAuth> auth = std::nullopt) {
    return {lakefs_server().url(), "quill", "main", kAccessKey, kSecretKey, std::move(auth)};
  }
  static LakeFSBackend backend(LakeFSConfig c = config()) {
    auto made = LakeFSBackend::create(std::move(c));
    EXPECT_TRUE(made.has_value()) << made.error().display();
    return std::move(*made);
  }
  // Scripts the next reply of a route of the server (see lakefs_server.py).
  static void script(const std::string& route, int status, const std::string& body_json,
                     const std::string& headers_json = "{}") {
    lakefs_server().control("reply", "{\"route\":\"" + route + "\",\"status\":" + std::to_string(status) +
                                         ",\"body\":" + body_json + ",\"headers\":" + headers_json + "}");
  }
};

}  // namespace quillmere::storage::testing
