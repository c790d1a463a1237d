#pragma once
// How a lakeFS backend authenticates: each method gives the value of the
// Authorization header for one request. The methods other than Basic fetch
// their secret over HTTP and cache it until shortly before it expires; one
// method value is shared by a backend and its copies, and so is its cache.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "storage/lakefs/config.hpp"
#include "storage/storage_backend.hpp"
#include "util/secret_mask.hpp"

namespace quillmere::storage {

class LakeFSAuthProvider {
 public:
  virtual ~LakeFSAuthProvider() = default;
  // The Authorization value; sends a login or credential request only when
  // the cached secret is missing or within 60 seconds of its expiry.
  virtual StorageTask<std::string> authenticate() const = 0;
  // "basic", "token", "sts", "iam", "oidc" or "saml".
  virtual std::string_view name() const = 0;
  // Every secret the method holds (its configured one and what it fetched),
  // in each form it sends them, for hiding in error texts.
  virtual SecretMask secrets() const = 0;
};

// `secret` as given, as escaped inside a JSON string and as form-urlencoded:
// the forms a login body carries it in.
void add_sent_forms(SecretMask& mask, std::string_view secret);
// The secret of a key pair, and the Base64 of "key:secret" that the Basic
// header carries.
void add_basic_secrets(SecretMask& mask, std::string_view key, std::string_view secret);
// The error with its text masked.
StorageError masked(StorageError error, const SecretMask& mask);

// Whole seconds since the Unix epoch; the fetching methods read expiry
// against it. Tests hand in a clock of their own.
using UnixClock = std::function<uint64_t()>;
uint64_t system_unix_seconds();

// The method that `auth` names, its login endpoints under `endpoint` (already
// stripped of trailing "/"). Only Basic can fail here: an invalid header
// value, or an HTTP client that cannot be built.
StorageResult<std::shared_ptr<const LakeFSAuthProvider>> make_auth_provider(const LakeFSAuth& auth,
                                                                            const std::string& endpoint,
                                                                            UnixClock clock = system_unix_seconds);

}  // namespace quillmere::storage
