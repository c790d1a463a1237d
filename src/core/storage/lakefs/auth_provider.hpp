#pragma once
// How a lakeFS backend authenticates: each method gives the value of the
// Authorization header for one request. The methods other than Basic fetch
// their secret over HTTP and cache it until shortly before it expires; one
// method value is shared by a backend and its copies, and so is its cache.
#include <string>
#include <string_view>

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
// The error with its text masked.
StorageError masked(StorageError error, const SecretMask& mask);

}  // namespace quillmere::storage
