#pragma once
// Sending one login or credential request and taking the body of its 2xx
// reply, with the messages of the method that sends it.
#include <string>
#include <string_view>

#include "http/client.hpp"
#include "json/read_error.hpp"
#include "storage/storage_backend.hpp"

namespace quillmere::storage {

struct LoginTexts {
  std::string_view failed;        // no response: "{failed}{client error}"
  std::string_view returned;      // not 2xx: "{returned}{status}: {body}"
  std::string_view parse_failed;  // unreadable 2xx body: "{parse_failed}{error}"
};

// The body of a 2xx reply, or the Connection error for the failure.
StorageTask<std::string> login_reply_body(const http::Client& client, http::Request request, LoginTexts texts);

// A reply record read from `body`, or Connection "{parse_failed}{reader error}".
template <class T>
StorageResult<T> parsed_reply(Result<T, json::ReadError> read, std::string_view parse_failed) {
  if (!read) return fail(StorageError::connection(std::string(parse_failed) + read.error().display()));
  return std::move(*read);
}

}  // namespace quillmere::storage
