#include "storage/lakefs/auth_methods.hpp"

namespace quillmere::storage {

StorageResult<std::shared_ptr<const BasicAuthProvider>> BasicAuthProvider::create(const MethodTexts& texts,
                                                                                   std::string_view access_key,
                                                                                   std::string_view secret_key) {
  auto header = basic_header(access_key, secret_key, texts.invalid_header);
  if (!header) return fail(std::move(header.error()));
  SecretMask secrets;
  add_basic_secrets(secrets, access_key, secret_key);
  return std::make_shared<const BasicAuthProvider>(texts, std::move(*header), std::move(secrets));
}

StorageTask<std::string> BasicAuthProvider::authenticate() const { co_return header_; }

}  // namespace quillmere::storage
