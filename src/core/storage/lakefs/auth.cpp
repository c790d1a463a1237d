#include "storage/lakefs/auth.hpp"

#include <chrono>

#include "storage/lakefs/auth_methods.hpp"

namespace quillmere::storage {
namespace {

// Each method's name and failure texts.
constexpr MethodTexts kBasicTexts{"basic", "Invalid Basic auth header: ", {}};
constexpr MethodTexts kTokenTexts{
    "token", "Invalid Bearer header: ", {"Token login failed: ", "Token login returned ", "Failed to parse login response: "}};
constexpr MethodTexts kOidcTexts{
    "oidc", "Invalid OIDC Bearer header: ", {"OIDC login failed: ", "OIDC login returned ", "Failed to parse OIDC response: "}};
constexpr MethodTexts kSamlTexts{
    "saml", "Invalid SAML Bearer header: ", {"SAML login failed: ", "SAML login returned ", "Failed to parse SAML response: "}};
constexpr MethodTexts kStsTexts{
    "sts", "Invalid STS auth header: ", {"STS login failed: ", "STS login returned ", "Failed to parse STS response: "}};
constexpr MethodTexts kIamTexts{"iam", "Invalid IAM auth header: ", {"IAM: ", {}, {}}};

// The login and credential clients: 10 s (IAM: 5 s) per request, no default
// headers; a client with default settings when that cannot be built.
StorageResult<http::Client> fetching_client(std::chrono::seconds timeout) {
  auto client = http::Client::create({timeout, {}});
  if (client) return std::move(*client);
  auto fallback = http::Client::create();
  if (fallback) return std::move(*fallback);
  return fail(StorageError::connection("Failed to create HTTP client: " + fallback.error().text()));
}

}  // namespace

StorageResult<std::shared_ptr<const LakeFSAuthProvider>> make_auth_provider(const LakeFSAuth& auth,
                                                                            const std::string& endpoint,
                                                                            UnixClock clock) {
  using Result = StorageResult<std::shared_ptr<const LakeFSAuthProvider>>;
  // Static: the local class below passes them by reference, and a local class
  // may not refer to the function's automatic variables (GCC lets it pass).
  static constexpr std::chrono::seconds kLoginTimeout{10};
  static constexpr std::chrono::seconds kIamTimeout{5};
  struct Build {
    const std::string& endpoint;
    UnixClock& clock;
    Result operator()(const LakeFSAuth::Basic& m) const {
      auto basic = BasicAuthProvider::create(kBasicTexts, m.access_key, m.secret_key);
      if (!basic) return fail(std::move(basic.error()));
      return std::shared_ptr<const LakeFSAuthProvider>(std::move(*basic));
    }
    Result operator()(const LakeFSAuth::Token& m) const {
      return login(kTokenTexts, token_login(endpoint, m.access_key, m.secret_key));
    }
    Result operator()(const LakeFSAuth::Oidc& m) const { return login(kOidcTexts, oidc_login(endpoint, m.code)); }
    Result operator()(const LakeFSAuth::Saml& m) const {
      return login(kSamlTexts, saml_login(endpoint, m.assertion));
    }
    Result operator()(const LakeFSAuth::Sts& m) const {
      auto client = fetching_client(kLoginTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const StsAuthProvider>(kStsTexts, endpoint, m.web_identity_token, std::move(*client),
                                                     clock);
    }
    Result operator()(const LakeFSAuth::Iam& m) const {
      auto client = fetching_client(kIamTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const IamAuthProvider>(kIamTexts, m.endpoints, std::move(*client), clock);
    }
    Result login(const MethodTexts& texts, LoginCall call) const {
      auto client = fetching_client(kLoginTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const LoginAuthProvider>(texts, std::move(call), std::move(*client), clock);
    }
  };
  return std::visit(Build{endpoint, clock}, auth.method);
}

}  // namespace quillmere::storage
