#include "storage/lakefs/login_request.hpp"

namespace quillmere::storage {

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
