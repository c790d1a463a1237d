#pragma once
// Hides secrets in texts that leave the system as error messages. A server's
// reply quoted in an error may echo what it was sent (a key, a token, the
// Basic header) in the very form it travelled, so the holder of a secret adds
// each form it sends it in.
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

class SecretMask {
 public:
  // An empty text is no secret and is ignored; a repeated one is kept once.
  void add(std::string_view secret);
  void add_all(const SecretMask& other);

  // `text` with every occurrence of every secret replaced by "***". Longer
  // secrets go first, so that a form that contains another secret (the
  // Base64 of "key:secret" may) is hidden whole.
  std::string apply(std::string text) const;

 private:
  std::vector<std::string> secrets_;  // longest first
};

}  // namespace quillmere
