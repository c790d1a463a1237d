#include "client/client_error.hpp"

#include <gtest/gtest.h>

namespace quillmere::client {
namespace {

TEST(ClientError, DisplayTexts) {
  const std::pair<ClientError, std::string> cases[] = {
      {ClientError::authentication_failed("x"), "Authentication failed: x"},
      {ClientError::server_unreachable("x"), "Server unreachable: x"},
      {ClientError::permission_denied("write"), "Permission denied: requires 'write'"},
      {ClientError::validation_expired(), "Validation expired"},
      {ClientError::no_storage_backend(), "No storage backend bound"},
      {ClientError::invalid_argument("x"), "Invalid argument: x"},
      {ClientError::from_storage(StorageError::invalid_query("bad")), "Storage error: Invalid query: bad"},
  };
  for (const auto& [error, shown] : cases) EXPECT_EQ(error.display(), shown);
}

}  // namespace
}  // namespace quillmere::client
