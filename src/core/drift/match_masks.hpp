#pragma once
// For each character of a pattern, the bit mask of the positions where it
// occurs: bit i of word w is set when pattern[64 w + i] is that character.
// The bit-parallel edit distance reads one mask per character of the text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmere::drift {

class MatchMasks {
 public:
  explicit MatchMasks(std::u32string_view pattern);

  std::size_t words() const { return words_; }

  // The words_ words of c's mask, or null when c does not occur in the pattern.
  const std::uint64_t* find(char32_t c) const {
    if (c < kDirect) return &direct_[c * words_];
    size_t slot = first_slot(c);
    while (keys_[slot] != kNoKey) {
      if (keys_[slot] == c) return &other_[slot * words_];
      slot = (slot + 1) & (keys_.size() - 1);
    }
    return nullptr;
  }

 private:
  // ASCII characters, the common case, are looked up directly; the others in
  // an open-addressing table at most half full.
  static constexpr char32_t kDirect = 128;
  static constexpr char32_t kNoKey = 0xFFFFFFFF;  // above every decoded unit

  std::size_t first_slot(char32_t c) const { return (static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> shift_; }

  std::size_t words_;
  unsigned shift_ = 32;
  std::vector<std::uint64_t> direct_;
  std::vector<char32_t> keys_;
  std::vector<std::uint64_t> other_;
};

}  // namespace quillmere::drift
