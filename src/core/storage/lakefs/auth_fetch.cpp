#include "storage/lakefs/auth_fetch.hpp"

#include <chrono>

#include "util/base64.hpp"

namespace quillmere::storage {
namespace {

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

void add_basic_secrets(SecretMask& mask, std::string_view key, std::string_view secret) {
  add_sent_forms(mask, secret);
  mask.add(base64_encode(key_pair(key, secret)));
}

StorageTask<std::string> login_reply_body(const http::Client& client, http::Request request, LoginTexts texts) {
  auto sending = client.send(std::move(request));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(StorageError::connection(std::string(texts.failed) + reply.error().text()));
  if (!reply->success()) {
    co_return fail(StorageError::connection(std::string(texts.returned) + reply->status_line() + ": " +
                                            reply->text_or_empty()));
  }
  if (reply->body_error) {
    co_return fail(StorageError::connection(std::string(texts.parse_failed) + reply->body_error->text()));
  }
  co_return std::move(reply->body);
}

}  // namespace quillmere::storage
