#pragma once
// The API-key validation client. It exists only once a first validation
// passed; afterwards validate() answers from a cached result while that is
// younger than the time to live and asks the server again otherwise.
//
// The cache is shared with the validations in flight and sits behind a lock
// that is held only to read or replace it, never across a request: two
// validate() calls may both ask the server, and the later one to succeed
// leaves its result.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/auth_response.hpp"
#include "client/client_config.hpp"
#include "client/client_error.hpp"
#include "http/client.hpp"
#include "runtime/task.hpp"
#include "util/argument_check.hpp"
#include "util/result.hpp"

namespace quillmere::client {

class ValidationCache {
 public:
  explicit ValidationCache(std::chrono::steady_clock::duration ttl) : ttl_(ttl) {}

  // A copy of the cached client while it is younger than the time to live.
  std::optional<ValidatedClient> fresh() const;
  void store(ValidatedClient client);
  void clear();

 private:
  struct Entry {
    ValidatedClient client;
    std::chrono::steady_clock::time_point validated_at;
  };
  const std::chrono::steady_clock::duration ttl_;
  mutable std::mutex mutex_;
  std::optional<Entry> entry_;
};

class QuillmereClient;
using ClientResult = Result<QuillmereClient, ClientError>;

class QuillmereClient {
 public:
  // Checks the key and the URL, builds the HTTP client and validates the key
  // with `config.max_retries` retries.
  static runtime::Task<ClientResult> create(ClientConfig config);
  // A server URL that holds a NUL or names no host, which create refuses as
  // InvalidArgument after its own checks; callers that report a refused
  // argument otherwise (Python: ValueError) ask first.
  static Result<void, ArgumentError> check_config(const ClientConfig& config);

  // The cached client while fresh, else a new validation (3 retries) whose
  // success refreshes the cache. Copies what it needs: the client may go
  // before the task ends.
  runtime::Task<Result<ValidatedClient, ClientError>> validate() const;
  // The cached client while fresh; what validate() answers without a request.
  std::optional<ValidatedClient> cached() const { return cache_->fresh(); }

  // Whether construction's validation granted exactly `permission`.
  bool has_permission(std::string_view permission) const;
  void invalidate_cache() const { cache_->clear(); }

  // The client of construction's validation; later validations leave it.
  const ValidatedClient& validated() const { return validated_; }
  const std::string& server_url() const { return server_url_; }

  // QuillmereClient(client_id='c1', permissions=["read"]); never the key.
  std::string representation() const;

 private:
  QuillmereClient(ValidatedClient validated, std::string server_url, std::string api_key, http::Client http,
                  std::shared_ptr<ValidationCache> cache)
      : validated_(std::move(validated)),
        server_url_(std::move(server_url)),
        api_key_(std::move(api_key)),
        http_(std::move(http)),
        cache_(std::move(cache)) {}

  ValidatedClient validated_;
  std::string server_url_;  // trailing slashes removed
  std::string api_key_;
  http::Client http_;
  std::shared_ptr<ValidationCache> cache_;
};

}  // namespace quillmere::client
