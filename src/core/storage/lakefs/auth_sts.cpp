// The STS method: temporary keys from the server's web-identity login, sent
// as Basic credentials.
#include "storage/lakefs/auth_methods.hpp"

namespace quillmere::storage {

StorageTask<FetchedSecret<StsCredentials>> StsAuthProvider::fetch() const {
  auto request = http::Request::post(endpoint_ + "/sts/login")
                     .with_form({{"Action", "AssumeRoleWithWebIdentity"},
                                 {"WebIdentityToken", web_identity_token_},
                                 {"Version", "2011-06-15"}});
  auto sending = login_reply_body(client_, std::move(request), texts_->login);
  auto body = co_await std::move(sending);
  if (!body) co_return fail(std::move(body.error()));
  auto credentials = parsed_reply(read_sts_response(*body), texts_->login.parse_failed);
  if (!credentials) co_return fail(std::move(credentials.error()));
  const auto expiration = credentials->expiration;
  co_return FetchedSecret<StsCredentials>{std::move(*credentials), expiration};
}

SecretMask StsAuthProvider::secrets() const {
  SecretMask mask;
  add_sent_forms(mask, web_identity_token_);
  add_held_credentials(mask, cache_);
  return mask;
}

StorageTask<std::string> StsAuthProvider::authenticate() const {
  return basic_over_credentials(this, &StsAuthProvider::fetch, &cache_, &clock_, texts_->invalid_header);
}

}  // namespace quillmere::storage
