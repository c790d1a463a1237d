#pragma once
// One loaded encoding: its rank table, split pattern and special tokens.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tokens/rank_table.hpp"
#include "tokens/special_tokens.hpp"
#include "tokens/split.hpp"

namespace quillmere::tokens {

struct Encoding {
  std::string name;
  SplitPattern pattern = SplitPattern::Cl100k;
  std::shared_ptr<const RankTable> ranks;  // p50k_base and p50k_edit share theirs
  SpecialTokens special_tokens;

  // Tokens in text, with every special token allowed: each occurrence of a
  // special token counts as one token, and the text between them is split
  // and merged. Any bytes are accepted (see decode_utf8 for invalid UTF-8).
  std::size_t count(std::string_view text) const;
};

}  // namespace quillmere::tokens
