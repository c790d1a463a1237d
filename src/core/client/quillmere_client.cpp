#include "client/quillmere_client.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "client/request_validation.hpp"
#include "util/debug_text.hpp"
#include "util/utf8_decode.hpp"

// Every co_await here stands alone: see runtime/task.hpp.

namespace quillmere::client {
namespace {

// Later validations allow this many retries, whatever construction allowed.
constexpr uint32_t kValidateRetries = 3;

bool white_space(uint32_t cp) {
  return (cp >= 0x9 && cp <= 0xd) || cp == 0x20 || cp == 0x85 || cp == 0xa0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 || cp == 0x202f || cp == 0x205f ||
         cp == 0x3000;
}

// Whether the text is empty once Unicode white space is trimmed from both ends.
bool blank(std::string_view text) {
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = at + text.size();
  while (at < end) {
    const Utf8Char c = decode_utf8_char(at, end);
    if (c.len == 0 || !white_space(c.cp)) return false;
    at += c.len;
  }
  return true;
}

// Seconds as a clock duration; a count beyond the clock's range (the largest
// time to live a caller can give is about 584 billion years) means "never".
template <class Duration>
Duration saturating_seconds(uint64_t seconds) {
  using Seconds = std::chrono::duration<uint64_t>;
  const auto limit = std::chrono::duration_cast<Seconds>(Duration::max());
  if (seconds >= limit.count()) return Duration::max();
  return std::chrono::duration_cast<Duration>(Seconds(seconds));
}

runtime::Task<Result<ValidatedClient, ClientError>> validate_with(http::Client http, std::string url,
                                                                  std::string api_key,
                                                                  std::shared_ptr<ValidationCache> cache) {
  std::optional<ValidatedClient> fresh = cache->fresh();
  if (fresh) co_return std::move(*fresh);
  Result<AuthResponse, ClientError> reply =
      co_await request_validation(std::move(http), std::move(url), std::move(api_key), kValidateRetries);
  if (!reply) co_return fail(std::move(reply.error()));
  cache->store(reply->client);
  co_return std::move(reply->client);
}

}  // namespace

std::optional<ValidatedClient> ValidationCache::fresh() const {
  std::lock_guard lock(mutex_);
  if (!entry_ || std::chrono::steady_clock::now() - entry_->validated_at >= ttl_) return std::nullopt;
  return entry_->client;
}

void ValidationCache::store(ValidatedClient client) {
  Entry entry{std::move(client), std::chrono::steady_clock::now()};
  std::lock_guard lock(mutex_);
  entry_ = std::move(entry);
}

void ValidationCache::clear() {
  std::optional<Entry> gone;
  std::lock_guard lock(mutex_);
  gone.swap(entry_);  // freed after the lock is released
}

Result<void, ArgumentError> QuillmereClient::check_config(const ClientConfig& config) {
  // An empty key or URL is create's to report, the key first.
  if (blank(config.api_key) || blank(config.server_url)) return {};
  return check_server_url("server_url", config.server_url);
}

runtime::Task<ClientResult> QuillmereClient::create(ClientConfig config) {
  // The key is tested before the URL.
  if (blank(config.api_key)) co_return fail(ClientError::invalid_argument("API key must not be empty"));
  if (blank(config.server_url)) co_return fail(ClientError::invalid_argument("Server URL must not be empty"));
  auto checked = check_server_url("server_url", config.server_url);  // the blanks are tested above
  if (!checked) co_return fail(ClientError::invalid_argument(checked.error().display()));
  http::ClientOptions options;
  options.timeout = saturating_seconds<std::chrono::milliseconds>(config.timeout_secs);
  Result<http::Client, http::HttpError> http = http::Client::create(std::move(options));
  if (!http) co_return fail(ClientError::server_unreachable(http.error().text()));
  Result<AuthResponse, ClientError> reply =
      co_await request_validation(*http, validation_url(config.server_url), config.api_key, config.max_retries);
  if (!reply) co_return fail(std::move(reply.error()));

  auto cache = std::make_shared<ValidationCache>(
      saturating_seconds<std::chrono::steady_clock::duration>(config.cache_ttl_secs));
  cache->store(reply->client);
  co_return QuillmereClient(std::move(reply->client), std::string(without_trailing_slashes(config.server_url)),
                            std::move(config.api_key), std::move(*http), std::move(cache));
}

runtime::Task<Result<ValidatedClient, ClientError>> QuillmereClient::validate() const {
  return validate_with(http_, validation_url(server_url_), api_key_, cache_);
}

bool QuillmereClient::has_permission(std::string_view permission) const {
  return std::find(validated_.permissions.begin(), validated_.permissions.end(), permission) !=
         validated_.permissions.end();
}

std::string QuillmereClient::representation() const {
  std::string out = "QuillmereClient(client_id='" + validated_.client_id + "', permissions=";
  append_debug_quoted_list(out, validated_.permissions);
  out += ')';
  return out;
}

}  // namespace quillmere::client
