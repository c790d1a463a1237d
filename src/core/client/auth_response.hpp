#pragma once
// The validation server's reply: whether the key is valid, who it belongs to
// and what it may do. Read by the records' JSON rules: the object form with
// keys in any order (unknown keys skipped) or the array form in declaration
// order; a repeated key, a missing required key or a value of the wrong kind
// makes the whole body invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/flat_map.hpp"
#include "json/read_error.hpp"
#include "util/result.hpp"
#include "util/time.hpp"

namespace quillmere::client {

struct ValidatedClient {
  std::string client_id;
  std::vector<std::string> permissions;
  std::optional<uint32_t> rate_limit_rps;  // requests per second; missing or null in the reply: absent
  json::FlatMap<std::string> metadata;  // missing in the reply: empty

  // ValidatedClient(client_id='c1', permissions=["read"], rate_limit_rps=Some(10))
  std::string representation() const;
  bool operator==(const ValidatedClient&) const = default;
};

struct AuthResponse {
  bool valid = false;
  ValidatedClient client;
  Timestamp expires_at;  // checked to be an RFC 3339 date-time; nothing else reads it
};

Result<AuthResponse, json::ReadError> auth_response_from_json(std::string_view bytes);

}  // namespace quillmere::client
