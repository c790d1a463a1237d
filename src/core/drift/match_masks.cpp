#include "drift/match_masks.hpp"

#include <algorithm>
#include <bit>

namespace quillmere::drift {

MatchMasks::MatchMasks(std::u32string_view pattern)
    : words_((pattern.size() + 63) / 64), direct_(kDirect * words_, 0) {
  size_t others = 0;
  for (char32_t c : pattern) others += c >= kDirect;
  // A table of at least twice as many slots as there are non-ASCII positions
  // (an upper bound on the distinct ones) keeps probe runs short.
  const size_t slots = std::bit_ceil(std::max<size_t>(2, 2 * others));
  shift_ = 32 - static_cast<unsigned>(std::countr_zero(slots));
  keys_.assign(slots, kNoKey);
  other_.assign(slots * words_, 0);

  for (size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (c < kDirect) {
      direct_[c * words_ + i / 64] |= bit;
      continue;
    }
    size_t slot = first_slot(c);
    while (keys_[slot] != kNoKey && keys_[slot] != c) slot = (slot + 1) & (slots - 1);
    keys_[slot] = c;
    other_[slot * words_ + i / 64] |= bit;
  }
}

}  // namespace quillmere::drift
