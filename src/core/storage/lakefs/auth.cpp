#include "storage/lakefs/auth.hpp"

#include <chrono>

#include "json/writer.hpp"
#include "storage/lakefs/auth_methods.hpp"
#include "util/base64.hpp"

namespace quillmere::storage {
namespace {

// The login and credential clients: 10 s (IAM: 5 s) per request, no default
// headers; a client with default settings when that cannot be built.
StorageResult<http::Client> fetching_client(std::chrono::seconds timeout) {
  auto client = http::Client::create({timeout, {}});
  if (client) return std::move(*client);
  auto fallback = http::Client::create();
  if (fallback) return std::move(*fallback);
  return fail(StorageError::connection("Failed to create HTTP client: " + fallback.error().text()));
}

// "key:secret", which the Basic header carries in Base64.
std::string key_pair(std::string_view key, std::string_view secret) {
  std::string pair;
  pair.reserve(key.size() + 1 + secret.size());
  pair.append(key).append(":").append(secret);
  return pair;
}

}  // namespace

uint64_t system_unix_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

void add_sent_forms(SecretMask& mask, std::string_view secret) {
  mask.add(secret);
  std::string quoted;
  json::append_string(quoted, secret);
  mask.add(std::string_view(quoted).substr(1, quoted.size() - 2));
  std::string form;
  http::append_form_component(form, secret);
  mask.add(form);
}

void add_basic_secrets(SecretMask& mask, std::string_view key, std::string_view secret) {
  add_sent_forms(mask, secret);
  mask.add(base64_encode(key_pair(key, secret)));
}

StorageError masked(StorageError error, const SecretMask& mask) {
  error.message = mask.apply(std::move(error.message));
  return error;
}

StorageResult<std::string> checked_header(std::string value, std::string_view message) {
  for (unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      return fail(StorageError::connection(std::string(message) + "failed to parse header value"));
    }
  }
  return value;
}

StorageResult<std::string> basic_header(std::string_view key, std::string_view secret, std::string_view message) {
  return checked_header("Basic " + base64_encode(key_pair(key, secret)), message);
}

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
      auto basic = BasicAuthProvider::create(m.access_key, m.secret_key);
      if (!basic) return fail(std::move(basic.error()));
      return std::shared_ptr<const LakeFSAuthProvider>(std::move(*basic));
    }
    Result operator()(const LakeFSAuth::Token& m) const {
      return login(token_login(endpoint, m.access_key, m.secret_key));
    }
    Result operator()(const LakeFSAuth::Oidc& m) const { return login(oidc_login(endpoint, m.code)); }
    Result operator()(const LakeFSAuth::Saml& m) const { return login(saml_login(endpoint, m.assertion)); }
    Result operator()(const LakeFSAuth::Sts& m) const {
      auto client = fetching_client(kLoginTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const StsAuthProvider>(endpoint, m.web_identity_token, std::move(*client), clock);
    }
    Result operator()(const LakeFSAuth::Iam& m) const {
      auto client = fetching_client(kIamTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const IamAuthProvider>(m.endpoints, std::move(*client), clock);
    }
    Result login(LoginCall call) const {
      auto client = fetching_client(kLoginTimeout);
      if (!client) return fail(std::move(client.error()));
      return std::make_shared<const LoginAuthProvider>(std::move(call), std::move(*client), clock);
    }
  };
  return std::visit(Build{endpoint, clock}, auth.method);
}

}  // namespace quillmere::storage
