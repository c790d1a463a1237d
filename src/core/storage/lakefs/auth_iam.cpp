// The IAM method: role credentials from the cloud platform's container
// endpoint or instance-metadata service, sent as Basic credentials.
#include <cstdlib>

#include "json/utf8.hpp"
#include "storage/lakefs/auth_methods.hpp"

namespace quillmere::storage {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

StorageError IamAuthProvider::step_error(std::string_view step, std::string_view detail) const {
  std::string text(texts_->login.failed);
  text.append(step).append(": ").append(detail);
  return StorageError::connection(std::move(text));
}

runtime::Task<std::optional<IamCredentials>> IamAuthProvider::container_credentials() const {
  const char* relative = std::getenv("AWS_CONTAINER_CREDENTIALS_RELATIVE_URI");
  // Only a path: anything else (say "@host/") would name another host.
  if (relative == nullptr || relative[0] != '/' || !json::is_valid_utf8(relative)) co_return std::nullopt;
  auto sending = client_.send(http::Request::get(endpoints_.container_credentials + relative));
  auto reply = co_await std::move(sending);
  // Any failure here is dropped: the metadata service is asked instead.
  if (!reply || !reply->success() || reply->body_error) co_return std::nullopt;
  auto credentials = read_iam_credentials(reply->body);
  if (!credentials) co_return std::nullopt;
  co_return std::move(*credentials);
}

// A warning of g++ 12 that is wrong here: see runtime/task.hpp.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The metadata service's session-token protocol. The statuses of its three
// replies are not looked at: whatever body arrives is used.
StorageTask<IamCredentials> IamAuthProvider::instance_metadata_credentials() const {
  const std::string base = endpoints_.instance_metadata;
  auto token_request = http::Request::put(base + "/latest/api/token")
                           .with_header("X-aws-ec2-metadata-token-ttl-seconds", "21600");
  auto sending_token = client_.send(std::move(token_request));
  auto token_reply = co_await std::move(sending_token);
  if (!token_reply) co_return fail(step_error("Failed to fetch IMDS token", token_reply.error().text()));
  auto token = token_reply->text();
  if (!token) co_return fail(step_error("Failed to read IMDS token", token.error().text()));

  const std::string credentials_url = base + "/latest/meta-data/iam/security-credentials/";
  auto role_request = http::Request::get(credentials_url).with_header("X-aws-ec2-metadata-token", *token);
  auto sending_role = client_.send(std::move(role_request));
  auto role_reply = co_await std::move(sending_role);
  if (!role_reply) co_return fail(step_error("Failed to fetch role name", role_reply.error().text()));
  auto role = role_reply->text();
  if (!role) co_return fail(step_error("Failed to read role name", role.error().text()));

  // The role name comes from the service's reply: it stays one path segment.
  auto keys_request =
      http::Request::get(credentials_url + http::path_segment(trimmed(*role))).with_header("X-aws-ec2-metadata-token", *token);
  auto sending_keys = client_.send(std::move(keys_request));
  auto keys_reply = co_await std::move(sending_keys);
  if (!keys_reply) co_return fail(step_error("Failed to fetch credentials", keys_reply.error().text()));
  if (keys_reply->body_error) co_return fail(step_error("Failed to parse credentials", keys_reply->body_error->text()));
  auto credentials = read_iam_credentials(keys_reply->body);
  if (!credentials) {
    co_return fail(step_error("Failed to parse credentials", credentials.error().display()));
  }
  co_return std::move(*credentials);
}
#pragma GCC diagnostic pop

StorageTask<FetchedSecret<IamCredentials>> IamAuthProvider::fetch() const {
  auto from_container = container_credentials();
  auto container = co_await std::move(from_container);
  if (container) co_return FetchedSecret<IamCredentials>{std::move(*container), std::nullopt};
  auto from_metadata = instance_metadata_credentials();
  auto credentials = co_await std::move(from_metadata);
  if (!credentials) co_return fail(std::move(credentials.error()));
  co_return FetchedSecret<IamCredentials>{std::move(*credentials), std::nullopt};
}

SecretMask IamAuthProvider::secrets() const {
  SecretMask mask;
  add_held_credentials(mask, cache_);
  return mask;
}

StorageTask<std::string> IamAuthProvider::authenticate() const {
  return basic_over_credentials(this, &IamAuthProvider::fetch, &cache_, &clock_, texts_->invalid_header);
}

}  // namespace quillmere::storage
