#pragma once
// The authentication method that a lakeFS configuration names, built with
// its login endpoints and its own HTTP client.
#include <memory>
#include <string>

#include "storage/lakefs/auth_fetch.hpp"
#include "storage/lakefs/auth_provider.hpp"
#include "storage/lakefs/config.hpp"

namespace quillmere::storage {

// The method that `auth` names, its login endpoints under `endpoint` (already
// stripped of trailing "/"). Only Basic can fail here: an invalid header
// value, or an HTTP client that cannot be built.
StorageResult<std::shared_ptr<const LakeFSAuthProvider>> make_auth_provider(const LakeFSAuth& auth,
                                                                            const std::string& endpoint,
                                                                            UnixClock clock = system_unix_seconds);

}  // namespace quillmere::storage
