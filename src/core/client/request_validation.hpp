#pragma once
// One validation of an API key against the server, with retries: a reply
// that may change on a second try (no reply at all, a 5xx status) is tried
// again after a growing wait; every other outcome is final at once.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/auth_response.hpp"
#include "client/client_error.hpp"
#include "http/client.hpp"
#include "runtime/task.hpp"
#include "util/result.hpp"
#include "util/secret_mask.hpp"

namespace quillmere::client {

// `server_url` without its trailing slashes, then "/api/v1/auth/validate".
std::string validation_url(std::string_view server_url);
std::string_view without_trailing_slashes(std::string_view text);

// The wait before attempt `attempt` (1 and up): 100 ms, doubling each time,
// never more than kMaxBackoff.
constexpr std::chrono::milliseconds kMaxBackoff{30'000};
std::chrono::milliseconds backoff_delay(uint32_t attempt);

// POSTs {"api_key": ...} to `url` up to `retries` + 1 times. The key never
// appears in an error text: any copy of it in the server's words or the HTTP
// client's, as given or as escaped in the body, is masked.
runtime::Task<Result<AuthResponse, ClientError>> request_validation(http::Client http, std::string url,
                                                                    std::string api_key, uint32_t retries);

// `text` with every occurrence of `secret` replaced by "***".
std::string mask_secret(std::string text, std::string_view secret);

}  // namespace quillmere::client
