#pragma once
// The replies of the login and credential services, as the authentication
// methods read them. Keys not named here are skipped; an optional key given
// as null counts as absent; each record is also accepted as a JSON array of
// its fields in this order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/read_error.hpp"
#include "util/result.hpp"

namespace quillmere::storage {

// The reply of the token, OIDC and SAML logins.
struct LoginResponse {
  std::string token;
  std::optional<uint64_t> token_expiration;  // seconds since the Unix epoch
};

struct StsCredentials {
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;
  std::optional<uint64_t> expiration;
};

struct IamCredentials {
  std::string access_key_id;      // also read from "accessKeyId"
  std::string secret_access_key;  // also read from "secretAccessKey"
  std::optional<std::string> token;  // "Token", "token" or "SessionToken"
};

// The session token that credentials carry, null when they carry none.
inline const std::string* session_token(const StsCredentials& credentials) { return &credentials.session_token; }
inline const std::string* session_token(const IamCredentials& credentials) {
  return credentials.token ? &*credentials.token : nullptr;
}

Result<LoginResponse, json::ReadError> read_login_response(std::string_view text);
// The STS reply {"Credentials": {...}}, given as its credentials.
Result<StsCredentials, json::ReadError> read_sts_response(std::string_view text);
Result<IamCredentials, json::ReadError> read_iam_credentials(std::string_view text);

}  // namespace quillmere::storage
