#include "storage/lakefs/rest.hpp"

#include <chrono>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "storage/lakefs/presigned_upload.hpp"

namespace quillmere::storage {
namespace {

// "{what} with status {status}: {body}" for a reply that is not 2xx.
StorageError status_error(std::string_view what, const http::Response& reply) {
  return StorageError::connection(std::string(what) + " with status " + reply.status_line() + ": " +
                                  reply.text_or_empty());
}

// The body of a 2xx reply read by `read`, or Serialization "{message}{error}".
template <class T, class Read>
StorageResult<T> read_reply(const http::Response& reply, std::string_view message, Read read) {
  if (reply.body_error) return fail(StorageError::serialization(std::string(message) + reply.body_error->text()));
  auto record = read(reply.body);
  if (!record) return fail(StorageError::serialization(std::string(message) + record.error().display()));
  return std::move(*record);
}

// The ETag of the object store's reply without its quotes, when it is
// visible ASCII; else empty.
std::string etag_checksum(const http::Response& reply) {
  auto etag = reply.header("etag");
  if (!etag) return {};
  for (unsigned char c : *etag) {
    if ((c < 0x20 || c > 0x7E) && c != '\t') return {};
  }
  std::string_view value = *etag;
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return std::string(value);
}

std::string staging_link_body(std::string_view checksum, std::string_view physical_address, size_t size) {
  std::string body = "{\"checksum\":";
  json::append_string(body, checksum);
  body += ",\"physical_address\":";
  json::append_string(body, physical_address);
  body += ",\"size_bytes\":" + std::to_string(size) + "}";
  return body;
}

std::string commit_body(size_t snapshot_count) {
  return "{\"message\":\"Quillmere AI flush: " + std::to_string(snapshot_count) +
         " snapshots\",\"metadata\":{\"source\":\"quillmere-ai\"}}";
}

}  // namespace

StorageResult<LakeFSRest> LakeFSRest::create(const std::string& endpoint, std::string_view repository,
                                             std::string_view branch, std::shared_ptr<const LakeFSAuthProvider> auth) {
  auto client = http::Client::create({std::chrono::seconds(30), {{"Content-Type", "application/json"}}});
  if (!client) return fail(StorageError::connection("Failed to create HTTP client: " + client.error().text()));
  LakeFSRest rest;
  rest.repository_url_ = endpoint + "/api/v1/repositories/" + http::path_segment(repository);
  rest.branch_segment_ = http::path_segment(branch);
  rest.client_ = std::make_shared<const http::Client>(std::move(*client));
  rest.auth_ = std::move(auth);
  return rest;
}

std::string LakeFSRest::ref_url(std::string_view tail) const {
  return repository_url_ + "/refs/" + branch_segment_ + std::string(tail);
}
std::string LakeFSRest::branch_url(std::string_view tail) const {
  return repository_url_ + "/branches/" + branch_segment_ + std::string(tail);
}

StorageTask<http::Response> LakeFSRest::send_with_auth(http::Request request) const {
  auto authenticating = auth_->authenticate();
  auto header = co_await std::move(authenticating);
  if (!header) co_return fail(std::move(header.error()));
  request.headers.emplace_back("Authorization", std::move(*header));
  auto sending = client_->send(std::move(request));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(StorageError::connection("Request failed: " + reply.error().text()));
  co_return std::move(*reply);
}

StorageTask<std::string> LakeFSRest::download_object(std::string path) const {
  auto sending = send_with_auth(http::Request::get(ref_url("/objects")).with_query("path", path));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(std::move(reply.error()));
  if (reply->status == 404) co_return fail(StorageError::not_found("Object not found: " + path));
  if (!reply->success()) co_return fail(status_error("Download failed", *reply));
  if (reply->body_error) co_return fail(StorageError::connection("Failed to read response: " + reply->body_error->text()));
  co_return std::move(reply->body);
}

StorageTask<void> LakeFSRest::upload_object(std::string path, std::string bytes) const {
  auto locating = send_with_auth(
      http::Request::get(branch_url("/staging/backing")).with_query("path", path).with_query("presign", "true"));
  auto location = co_await std::move(locating);
  if (!location) co_return fail(std::move(location.error()));
  if (!location->success()) co_return fail(status_error("Staging location request failed", *location));
  auto staging = read_reply<json::Value>(*location, "Failed to parse staging response: ",
                                         [](std::string_view text) { return json::parse_value(text); });
  if (!staging) co_return fail(std::move(staging.error()));
  const auto member = [&](std::string_view key) -> const std::string* {
    if (!staging->is_object()) return nullptr;
    auto found = staging->as_object().find(key);
    return found != staging->as_object().end() && found->second.is_string() ? &found->second.as_string() : nullptr;
  };
  const std::string* physical_address = member("physical_address");
  if (!physical_address) {
    co_return fail(StorageError::connection("Staging response missing physical_address. Response: " +
                                            json::to_text(*staging)));
  }
  const std::string* presigned_url = member("presigned_url");
  if (!presigned_url) {
    co_return fail(StorageError::connection("Staging response missing presigned_url. Response: " +
                                            json::to_text(*staging)));
  }

  // The object store takes the bytes directly: no Authorization goes there.
  const size_t size = bytes.size();
  auto putting = client_->send(presigned_upload_request(*presigned_url, std::move(bytes)));
  auto stored = co_await std::move(putting);
  if (!stored) co_return fail(StorageError::connection("S3 presigned upload failed: " + stored.error().text()));
  if (!stored->success()) co_return fail(status_error("S3 presigned upload failed", *stored));

  auto linking = send_with_auth(http::Request::put(branch_url("/objects"))
                                    .with_query("path", std::move(path))
                                    .with_body(staging_link_body(etag_checksum(*stored), *physical_address, size)));
  auto linked = co_await std::move(linking);
  if (!linked) co_return fail(std::move(linked.error()));
  if (!linked->success()) co_return fail(status_error("Staging link failed", *linked));
  co_return Result<void, StorageError>{};
}

StorageTask<ObjectStats> LakeFSRest::get_object_stats(std::string path) const {
  auto sending = send_with_auth(http::Request::get(ref_url("/objects/stat")).with_query("path", path));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(std::move(reply.error()));
  if (reply->status == 404) co_return fail(StorageError::not_found("Object not found: " + path));
  if (!reply->success()) co_return fail(status_error("Stats failed", *reply));
  co_return read_reply<ObjectStats>(*reply, "Failed to parse stats response: ", read_object_stats);
}

StorageTask<void> LakeFSRest::delete_object(std::string path) const {
  auto sending = send_with_auth(http::Request::delete_(branch_url("/objects")).with_query("path", path));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(std::move(reply.error()));
  if (reply->status == 404) co_return fail(StorageError::not_found("Object not found: " + path));
  if (!reply->success()) co_return fail(status_error("Delete failed", *reply));
  co_return Result<void, StorageError>{};
}

StorageTask<ListResponse> LakeFSRest::list_objects(std::optional<std::string> after) const {
  auto request = http::Request::get(ref_url("/objects/ls")).with_query("prefix", "snapshots/");
  if (after) request.with_query("after", std::move(*after));
  auto sending = send_with_auth(std::move(request));
  auto reply = co_await std::move(sending);
  if (!reply) co_return fail(std::move(reply.error()));
  if (!reply->success()) co_return fail(status_error("List failed", *reply));
  co_return read_reply<ListResponse>(*reply, "Failed to parse list response: ", read_list_response);
}

StorageTask<std::string> LakeFSRest::commit(size_t snapshot_count) const {
  auto committing = send_with_auth(http::Request::post(branch_url("/commits")).with_body(commit_body(snapshot_count)));
  auto reply = co_await std::move(committing);
  if (!reply) co_return fail(std::move(reply.error()));
  if (!reply->success()) co_return fail(status_error("Commit failed", *reply));
  auto parsed = read_reply<CommitResponse>(*reply, "Failed to parse commit response: ", read_commit_response);
  if (!parsed) co_return fail(std::move(parsed.error()));
  co_return std::move(parsed->id);
}

StorageTask<http::Response> LakeFSRest::get_repository() const {
  return send_with_auth(http::Request::get(repository_url_));
}

}  // namespace quillmere::storage
