#pragma once
// The common frame of the methods that fetch their secret: the clock they
// read expiry against, the cache of the fetched secret, the login request
// and its reply, and the header values they make of what they fetched.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/client.hpp"
#include "json/read_error.hpp"
#include "storage/lakefs/auth_provider.hpp"

namespace quillmere::storage {

// Whole seconds since the Unix epoch; the fetching methods read expiry
// against it. Tests hand in a clock of their own.
using UnixClock = std::function<uint64_t()>;
uint64_t system_unix_seconds();

// The value itself when no byte of it is a control character other than tab;
// else Connection with `message` followed by the check's own text.
StorageResult<std::string> checked_header(std::string value, std::string_view message);
// "Basic " + Base64 of "key:secret", checked to be a header value.
StorageResult<std::string> basic_header(std::string_view key, std::string_view secret, std::string_view message);
// The secret of a key pair, and the Base64 of "key:secret" that the Basic
// header carries.
void add_basic_secrets(SecretMask& mask, std::string_view key, std::string_view secret);

struct LoginTexts {
  std::string_view failed;        // no response: "{failed}{client error}"
  std::string_view returned;      // not 2xx: "{returned}{status}: {body}"
  std::string_view parse_failed;  // unreadable 2xx body: "{parse_failed}{error}"
};

// Sends one login or credential request and gives the body of its 2xx
// reply, or the Connection error for the failure.
StorageTask<std::string> login_reply_body(const http::Client& client, http::Request request, LoginTexts texts);

// A reply record read from `body`, or Connection "{parse_failed}{reader error}".
template <class T>
StorageResult<T> parsed_reply(Result<T, json::ReadError> read, std::string_view parse_failed) {
  if (!read) return fail(StorageError::connection(std::string(parse_failed) + read.error().display()));
  return std::move(*read);
}

// A fetched secret and the expiration its reply gave, if any.
template <class Secret>
struct FetchedSecret {
  Secret secret;
  std::optional<uint64_t> expiration;
};

// A secret is used until 60 seconds before its expiry; one whose reply gave
// no expiration is kept for an hour, so it is fetched again after 3540 s.
inline constexpr uint64_t kRefreshMarginSeconds = 60;
inline constexpr uint64_t kDefaultLifetimeSeconds = 3600;

// One secret and the second it expires at, behind a lock held only to look
// and to store, never while a request is in flight. Two callers that both
// find it unusable both fetch; the later store wins.
template <class Secret>
class SecretCache {
 public:
  std::optional<Secret> usable(uint64_t now) const {
    std::lock_guard lock(mutex_);
    if (entry_ && now + kRefreshMarginSeconds < entry_->second) return entry_->first;
    return std::nullopt;
  }
  void store(Secret secret, uint64_t expiry) {
    std::lock_guard lock(mutex_);
    if (entry_) replaced_ = std::move(entry_->first);
    entry_.emplace(std::move(secret), expiry);
  }
  // The secrets a request in flight may carry: the entry's, and the one it
  // replaced, which a request sent just before the refresh still holds.
  std::vector<Secret> held() const {
    std::lock_guard lock(mutex_);
    std::vector<Secret> secrets;
    if (entry_) secrets.push_back(entry_->first);
    if (replaced_) secrets.push_back(*replaced_);
    return secrets;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::pair<Secret, uint64_t>> entry_;
  std::optional<Secret> replaced_;
};

// The cached secret when it is usable, else a fresh one from `fetch` (stored
// with its expiry: the reply's expiration, or an hour from now). A failed
// fetch leaves the cache as it was and reports with the owner's secrets
// masked: a login service's reply may echo what the login sent.
// Owner::*fetch is named rather than called, so that a usable cache costs no
// fetch frame.
template <class Secret, class Owner>
StorageTask<Secret> cached_secret(const Owner* owner, StorageTask<FetchedSecret<Secret>> (Owner::*fetch)() const,
                                  SecretCache<Secret>* cache, const UnixClock* clock) {
  if (auto cached = cache->usable((*clock)())) co_return std::move(*cached);
  auto fetching = (owner->*fetch)();
  auto fetched = co_await std::move(fetching);
  if (!fetched) co_return fail(masked(std::move(fetched.error()), owner->secrets()));
  const uint64_t expiry = fetched->expiration ? *fetched->expiration : (*clock)() + kDefaultLifetimeSeconds;
  cache->store(fetched->secret, expiry);
  co_return std::move(fetched->secret);
}

// Fetched key-pair credentials sent as Basic (the STS and IAM methods): the
// header over the cached or freshly fetched pair.
template <class Credentials, class Owner>
StorageTask<std::string> basic_over_credentials(const Owner* owner,
                                                StorageTask<FetchedSecret<Credentials>> (Owner::*fetch)() const,
                                                SecretCache<Credentials>* cache, const UnixClock* clock,
                                                std::string_view invalid_header) {
  auto current = cached_secret(owner, fetch, cache, clock);
  auto credentials = co_await std::move(current);
  if (!credentials) co_return fail(std::move(credentials.error()));
  co_return basic_header(credentials->access_key_id, credentials->secret_access_key, invalid_header);
}

// What the held key-pair credentials put in a mask: each pair as Basic
// sends it, and its session token (`session_token(held)`, null when none).
template <class Credentials>
void add_held_credentials(SecretMask& mask, const SecretCache<Credentials>& cache) {
  for (const Credentials& held : cache.held()) {
    add_basic_secrets(mask, held.access_key_id, held.secret_access_key);
    if (const std::string* token = session_token(held)) mask.add(*token);
  }
}

}  // namespace quillmere::storage
