#include "tokens/special_tokens.hpp"

#include <cstring>

namespace quillmere::tokens {

SpecialTokens::SpecialTokens(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {
  std::erase_if(tokens_, [](const std::string& t) { return t.empty(); });
  int distinct = 0;
  for (const std::string& token : tokens_) {
    const auto first = static_cast<unsigned char>(token[0]);
    if (!starts_[first]) {
      starts_[first] = true;
      ++distinct;
      only_start_ = first;
    }
  }
  if (distinct != 1) only_start_ = -1;
}

SpecialTokens::Match SpecialTokens::find(std::string_view text, std::size_t from) const {
  if (tokens_.empty()) return {};
  for (std::size_t pos = from; pos < text.size(); ++pos) {
    if (only_start_ >= 0) {
      // The published encodings' special tokens all start with '<'.
      const void* hit = std::memchr(text.data() + pos, only_start_, text.size() - pos);
      if (!hit) return {};
      pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    } else if (!starts_[static_cast<unsigned char>(text[pos])]) {
      continue;
    }
    Match best;
    for (const std::string& token : tokens_)
      if (token.size() > best.len && text.substr(pos, token.size()) == token) best = {pos, token.size()};
    if (best.len) return best;
  }
  return {};
}

}  // namespace quillmere::tokens
