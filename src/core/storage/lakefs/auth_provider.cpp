#include "storage/lakefs/auth_provider.hpp"

#include "http/request.hpp"
#include "json/writer.hpp"

namespace quillmere::storage {

void add_sent_forms(SecretMask& mask, std::string_view secret) {
  mask.add(secret);
  std::string quoted;
  json::append_string(quoted, secret);
  mask.add(std::string_view(quoted).substr(1, quoted.size() - 2));
  std::string form;
  http::append_form_component(form, secret);
  mask.add(form);
}

StorageError masked(StorageError error, const SecretMask& mask) {
  error.message = mask.apply(std::move(error.message));
  return error;
}

}  // namespace quillmere::storage
