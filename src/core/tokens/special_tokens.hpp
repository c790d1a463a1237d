#pragma once
// The special tokens of an encoding (such as the end-of-text marker), found
// in text before it is split: each occurrence is one token.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::tokens {

class SpecialTokens {
 public:
  SpecialTokens() = default;
  explicit SpecialTokens(std::vector<std::string> tokens);

  struct Match {
    std::size_t pos = std::string_view::npos;  // npos: none
    std::size_t len = 0;
  };
  // The leftmost occurrence at or after from (the longest where several
  // start at the same place). Linear in the distance to the match.
  Match find(std::string_view text, std::size_t from) const;

  const std::vector<std::string>& tokens() const { return tokens_; }

 private:
  std::vector<std::string> tokens_;
  std::array<bool, 256> starts_{};  // bytes that begin some special token
  int only_start_ = -1;             // the one such byte, when they share it
};

}  // namespace quillmere::tokens
