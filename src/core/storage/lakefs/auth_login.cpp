// The Token, OIDC and SAML methods: a login at the lakeFS server that gives
// a token, sent as "Bearer {token}".
#include "json/writer.hpp"
#include "storage/lakefs/auth_methods.hpp"

namespace quillmere::storage {

namespace {

SecretMask sent_forms(std::string_view secret) {
  SecretMask mask;
  add_sent_forms(mask, secret);
  return mask;
}

}  // namespace

LoginCall token_login(const std::string& endpoint, std::string_view access_key, std::string_view secret_key) {
  std::string body = "{\"access_key_id\":";
  json::append_string(body, access_key);
  body += ",\"secret_access_key\":";
  json::append_string(body, secret_key);
  body += "}";
  return {http::Request::post(endpoint + "/api/v1/auth/login").with_json(std::move(body)), sent_forms(secret_key)};
}

LoginCall oidc_login(const std::string& endpoint, std::string_view code) {
  return {http::Request::post(endpoint + "/api/v1/oidc/login").with_form({{"code", std::string(code)}}),
          sent_forms(code)};
}

LoginCall saml_login(const std::string& endpoint, std::string_view assertion) {
  return {http::Request::post(endpoint + "/api/v1/auth/external/saml")
              .with_form({{"SAMLResponse", std::string(assertion)}}),
          sent_forms(assertion)};
}

StorageTask<FetchedSecret<std::string>> LoginAuthProvider::fetch() const {
  auto sending = login_reply_body(client_, call_.request, texts_->login);
  auto body = co_await std::move(sending);
  if (!body) co_return fail(std::move(body.error()));
  auto reply = parsed_reply(read_login_response(*body), texts_->login.parse_failed);
  if (!reply) co_return fail(std::move(reply.error()));
  co_return FetchedSecret<std::string>{std::move(reply->token), reply->token_expiration};
}

SecretMask LoginAuthProvider::secrets() const {
  SecretMask mask = call_.sent_secrets;
  for (const std::string& token : cache_.held()) mask.add(token);
  return mask;
}

StorageTask<std::string> LoginAuthProvider::authenticate() const {
  auto current = cached_secret(this, &LoginAuthProvider::fetch, &cache_, &clock_);
  auto token = co_await std::move(current);
  if (!token) co_return fail(std::move(token.error()));
  co_return checked_header("Bearer " + *token, texts_->invalid_header);
}

}  // namespace quillmere::storage
