#pragma once
// The six authentication methods behind LakeFSAuthProvider. Basic hands out
// a value computed once; the others fetch a secret over an HTTP client of
// their own (no Authorization header, no default headers) and keep it in a
// SecretCache until 60 seconds before it expires.
#include <memory>
#include <string>

#include "http/client.hpp"
#include "storage/lakefs/auth.hpp"
#include "storage/lakefs/replies.hpp"
#include "storage/lakefs/secret_cache.hpp"

namespace quillmere::storage {

// "Basic " + Base64 of "key:secret", checked to be a header value.
StorageResult<std::string> basic_header(std::string_view key, std::string_view secret, std::string_view message);
// The value itself when no byte of it is a control character other than tab;
// else Connection with `message` followed by the check's own text.
StorageResult<std::string> checked_header(std::string value, std::string_view message);

class BasicAuthProvider final : public LakeFSAuthProvider {
 public:
  // Fails with "Invalid Basic auth header: {}".
  static StorageResult<std::shared_ptr<const BasicAuthProvider>> create(std::string_view access_key,
                                                                        std::string_view secret_key);
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return "basic"; }
  SecretMask secrets() const override { return secrets_; }

  BasicAuthProvider(std::string header, SecretMask secrets)
      : header_(std::move(header)), secrets_(std::move(secrets)) {}

 private:
  std::string header_;
  SecretMask secrets_;
};

// What one login call of the Token, OIDC or SAML method sends, and the texts
// of its failures ("{prefix} failed: {}" and so on).
struct LoginCall {
  std::string_view method_name;     // "token", "oidc", "saml"
  http::Request request;            // POST to the login URL with its body
  SecretMask sent_secrets;          // what the body carries: secret key, code or assertion
  std::string_view failed;          // "Token login failed: "
  std::string_view returned;        // "Token login returned "
  std::string_view parse_failed;    // "Failed to parse login response: "
  std::string_view invalid_header;  // "Invalid Bearer header: "
};

// A token from a login at the lakeFS server, sent as "Bearer {token}". The
// Token, OIDC and SAML methods differ only in their LoginCall.
class LoginAuthProvider final : public LakeFSAuthProvider {
 public:
  LoginAuthProvider(LoginCall call, http::Client client, UnixClock clock)
      : call_(std::move(call)), client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return call_.method_name; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<std::string>> fetch() const;

  LoginCall call_;
  http::Client client_;
  UnixClock clock_;
  mutable SecretCache<std::string> cache_;
};

LoginCall token_login(const std::string& endpoint, std::string_view access_key, std::string_view secret_key);
LoginCall oidc_login(const std::string& endpoint, std::string_view code);
LoginCall saml_login(const std::string& endpoint, std::string_view assertion);

// Temporary keys from the STS login with a web identity token, sent as Basic
// over the key id and secret; the session token is kept but not sent.
class StsAuthProvider final : public LakeFSAuthProvider {
 public:
  StsAuthProvider(std::string endpoint, std::string web_identity_token, http::Client client, UnixClock clock)
      : endpoint_(std::move(endpoint)), web_identity_token_(std::move(web_identity_token)),
        client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return "sts"; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<StsCredentials>> fetch() const;

  std::string endpoint_;
  std::string web_identity_token_;
  http::Client client_;
  UnixClock clock_;
  mutable SecretCache<StsCredentials> cache_;
};

// Role credentials of the cloud platform: from the container-credential
// endpoint when AWS_CONTAINER_CREDENTIALS_RELATIVE_URI names one and it
// answers, else from the instance-metadata service. Sent as Basic over the
// key id and secret; always refetched after an hour.
class IamAuthProvider final : public LakeFSAuthProvider {
 public:
  IamAuthProvider(IamEndpoints endpoints, http::Client client, UnixClock clock)
      : endpoints_(std::move(endpoints)), client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return "iam"; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<IamCredentials>> fetch() const;
  runtime::Task<std::optional<IamCredentials>> container_credentials() const;
  StorageTask<IamCredentials> instance_metadata_credentials() const;

  IamEndpoints endpoints_;
  http::Client client_;
  UnixClock clock_;
  mutable SecretCache<IamCredentials> cache_;
};

}  // namespace quillmere::storage
