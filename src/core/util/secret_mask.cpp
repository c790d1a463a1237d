#include "util/secret_mask.hpp"

#include <algorithm>

namespace quillmere {

void SecretMask::add(std::string_view secret) {
  if (secret.empty() || std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) return;
  // Before the first shorter one: the list stays longest first.
  const auto shorter = [&](const std::string& held) { return held.size() < secret.size(); };
  secrets_.emplace(std::find_if(secrets_.begin(), secrets_.end(), shorter), secret);
}

void SecretMask::add_all(const SecretMask& other) {
  for (const std::string& secret : other.secrets_) add(secret);
}

std::string SecretMask::apply(std::string text) const {
  constexpr std::string_view kHidden = "***";
  for (const std::string& secret : secrets_) {
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kHidden.size())) {
      text.replace(at, secret.size(), kHidden);
    }
  }
  return text;
}

}  // namespace quillmere
