#pragma once
// The cache of a fetching authentication method: one secret and the second
// it expires at, behind a lock held only to look and to store, never while a
// request is in flight. Two callers that both find it unusable both fetch;
// the later store wins.
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "storage/lakefs/auth.hpp"

namespace quillmere::storage {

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

// The common frame of the fetching methods: the cached secret when it is
// usable, else a fresh one from `fetch` (stored with its expiry: the reply's
// expiration, or an hour from now). A failed fetch leaves the cache as it was
// and reports with the owner's secrets masked: a login service's reply may
// echo what the login sent.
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

}  // namespace quillmere::storage
