#pragma once
// What a lakeFS backend is built from: the server, the repository and branch
// it writes to, the key pair, and how it authenticates.
#include <optional>
#include <string>
#include <variant>

namespace quillmere::storage {

// Where the IAM method looks for role credentials. Both services sit at
// fixed link-local addresses of the cloud platform; tests point them at a
// loopback server instead.
struct IamEndpoints {
  std::string container_credentials = "http://169.254.170.2";
  std::string instance_metadata = "http://169.254.169.254";
};

struct LakeFSAuth {
  struct Basic { std::string access_key; std::string secret_key; };
  struct Token { std::string access_key; std::string secret_key; };
  struct Sts { std::string web_identity_token; };
  struct Iam { IamEndpoints endpoints; };
  struct Oidc { std::string code; };
  struct Saml { std::string assertion; };

  using Method = std::variant<Basic, Token, Sts, Iam, Oidc, Saml>;
  Method method;
};

struct LakeFSConfig {
  std::string endpoint;  // scheme, host, optional port and path prefix
  std::string repository;
  std::string branch;
  std::string access_key;
  std::string secret_key;
  std::optional<LakeFSAuth> auth;  // absent: Basic over access_key and secret_key
};

}  // namespace quillmere::storage
