// The STS method: temporary keys from the server's web-identity login, sent
// as Basic credentials.
#include "storage/lakefs/auth_methods.hpp"
#include "storage/lakefs/login_request.hpp"

namespace quillmere::storage {
namespace {

constexpr LoginTexts kStsTexts{"STS login failed: ", "STS login returned ", "Failed to parse STS response: "};

}  // namespace

StorageTask<FetchedSecret<StsCredentials>> StsAuthProvider::fetch() const {
  auto request = http::Request::post(endpoint_ + "/sts/login")
                     .with_form({{"Action", "AssumeRoleWithWebIdentity"},
                                 {"WebIdentityToken", web_identity_token_},
                                 {"Version", "2011-06-15"}});
  auto sending = login_reply_body(client_, std::move(request), kStsTexts);
  auto body = co_await std::move(sending);
  if (!body) co_return fail(std::move(body.error()));
  auto credentials = parsed_reply(read_sts_response(*body), kStsTexts.parse_failed);
  if (!credentials) co_return fail(std::move(credentials.error()));
  const auto expiration = credentials->expiration;
  co_return FetchedSecret<StsCredentials>{std::move(*credentials), expiration};
}

SecretMask StsAuthProvider::secrets() const {
  SecretMask mask;
  add_sent_forms(mask, web_identity_token_);
  for (const StsCredentials& held : cache_.held()) {
    add_basic_secrets(mask, held.access_key_id, held.secret_access_key);
    mask.add(held.session_token);
  }
  return mask;
}

StorageTask<std::string> StsAuthProvider::authenticate() const {
  auto current = cached_secret(this, &StsAuthProvider::fetch, &cache_, &clock_);
  auto credentials = co_await std::move(current);
  if (!credentials) co_return fail(std::move(credentials.error()));
  co_return basic_header(credentials->access_key_id, credentials->secret_access_key, "Invalid STS auth header: ");
}

}  // namespace quillmere::storage
