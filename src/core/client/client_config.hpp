#pragma once
// What a QuillmereClient is built from.
#include <cstdint>
#include <string>

namespace quillmere::client {

struct ClientConfig {
  std::string api_key;     // sent exactly as given
  std::string server_url;  // base address; "/api/v1/auth/validate" is appended
  uint64_t timeout_secs = 30;  // bound on each HTTP request
  uint64_t cache_ttl_secs = 3600;
  uint32_t max_retries = 3;  // retries of the construction's validation only
};

}  // namespace quillmere::client
