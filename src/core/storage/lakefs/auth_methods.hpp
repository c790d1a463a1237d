#pragma once
// The six authentication methods behind LakeFSAuthProvider. Basic hands out
// a value computed once; the others fetch a secret over an HTTP client of
// their own (no Authorization header, no default headers) and keep it in a
// SecretCache until 60 seconds before it expires.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/client.hpp"
#include "storage/lakefs/auth_fetch.hpp"
#include "storage/lakefs/auth_provider.hpp"
#include "storage/lakefs/auth_replies.hpp"
#include "storage/lakefs/config.hpp"

namespace quillmere::storage {

// A method's name and what its failures say; the factory's table holds one
// row per method, for the lifetime of the program.
struct MethodTexts {
  std::string_view name;            // "basic", "token", "sts", "iam", "oidc", "saml"
  std::string_view invalid_header;  // "{invalid_header}{check's text}": "Invalid Bearer header: "
  // A login's (Token, OIDC, SAML, STS): "Token login failed: " and so on.
  // IAM puts `failed` ("IAM: ") before the text of the step that failed.
  LoginTexts login;
};

class BasicAuthProvider final : public LakeFSAuthProvider {
 public:
  // Fails with "{invalid_header}{}".
  static StorageResult<std::shared_ptr<const BasicAuthProvider>> create(const MethodTexts& texts,
                                                                        std::string_view access_key,
                                                                        std::string_view secret_key);
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return texts_->name; }
  SecretMask secrets() const override { return secrets_; }

  BasicAuthProvider(const MethodTexts& texts, std::string header, SecretMask secrets)
      : texts_(&texts), header_(std::move(header)), secrets_(std::move(secrets)) {}

 private:
  const MethodTexts* texts_;
  std::string header_;
  SecretMask secrets_;
};

// What one login call of the Token, OIDC or SAML method sends.
struct LoginCall {
  http::Request request;    // POST to the login URL with its body
  SecretMask sent_secrets;  // what the body carries: secret key, code or assertion
};

LoginCall token_login(const std::string& endpoint, std::string_view access_key, std::string_view secret_key);
LoginCall oidc_login(const std::string& endpoint, std::string_view code);
LoginCall saml_login(const std::string& endpoint, std::string_view assertion);

// A token from a login at the lakeFS server, sent as "Bearer {token}". The
// Token, OIDC and SAML methods differ only in their LoginCall and texts.
class LoginAuthProvider final : public LakeFSAuthProvider {
 public:
  LoginAuthProvider(const MethodTexts& texts, LoginCall call, http::Client client, UnixClock clock)
      : texts_(&texts), call_(std::move(call)), client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return texts_->name; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<std::string>> fetch() const;

  const MethodTexts* texts_;
  LoginCall call_;
  http::Client client_;
  UnixClock clock_;
  mutable SecretCache<std::string> cache_;
};

// Temporary keys from the STS login with a web identity token, sent as Basic
// over the key id and secret; the session token is kept but not sent.
class StsAuthProvider final : public LakeFSAuthProvider {
 public:
  StsAuthProvider(const MethodTexts& texts, std::string endpoint, std::string web_identity_token,
                  http::Client client, UnixClock clock)
      : texts_(&texts), endpoint_(std::move(endpoint)), web_identity_token_(std::move(web_identity_token)),
        client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return texts_->name; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<StsCredentials>> fetch() const;

  const MethodTexts* texts_;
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
  IamAuthProvider(const MethodTexts& texts, IamEndpoints endpoints, http::Client client, UnixClock clock)
      : texts_(&texts), endpoints_(std::move(endpoints)), client_(std::move(client)), clock_(std::move(clock)) {}
  StorageTask<std::string> authenticate() const override;
  std::string_view name() const override { return texts_->name; }
  SecretMask secrets() const override;

 private:
  StorageTask<FetchedSecret<IamCredentials>> fetch() const;
  runtime::Task<std::optional<IamCredentials>> container_credentials() const;
  StorageTask<IamCredentials> instance_metadata_credentials() const;
  // "{failed}{step}: {detail}": "IAM: Failed to fetch role name: ..."
  StorageError step_error(std::string_view step, std::string_view detail) const;

  const MethodTexts* texts_;
  IamEndpoints endpoints_;
  http::Client client_;
  UnixClock clock_;
  mutable SecretCache<IamCredentials> cache_;
};

}  // namespace quillmere::storage
