#include "drift/levenshtein.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "drift/match_masks.hpp"

namespace quillmere::drift {
namespace {

using Word = std::uint64_t;

// The whole pattern fits one word. VP/VN hold the vertical +1/-1 deltas of
// the current column; the distance is tracked at the pattern's last row.
std::size_t distance_one_word(const MatchMasks& masks, std::size_t pattern_size, std::u32string_view text) {
  const Word last = Word{1} << (pattern_size - 1);
  Word vp = ~Word{0};
  Word vn = 0;
  std::size_t distance = pattern_size;
  for (char32_t c : text) {
    const Word* mask = masks.find(c);
    const Word x = mask ? *mask : 0;
    const Word d0 = (((x & vp) + vp) ^ vp) | x | vn;
    Word hp = vn | ~(d0 | vp);
    Word hn = d0 & vp;
    distance += (hp & last) != 0;
    distance -= (hn & last) != 0;
    // The top row of the edit table counts up by one per text character.
    hp = (hp << 1) | 1;
    hn <<= 1;
    vp = hn | ~(d0 | hp);
    vn = hp & d0;
  }
  return distance;
}

// Longer patterns: the column is a stack of words, and the horizontal deltas
// leaving the bottom of one word enter the top of the next.
std::size_t distance_blocks(const MatchMasks& masks, std::size_t pattern_size, std::u32string_view text) {
  const std::size_t words = masks.words();
  const Word last = Word{1} << ((pattern_size - 1) % 64);
  std::vector<Word> vp(words, ~Word{0});
  std::vector<Word> vn(words, 0);
  std::size_t distance = pattern_size;
  for (char32_t c : text) {
    const Word* mask = masks.find(c);
    Word hp_carry = 1;
    Word hn_carry = 0;
    for (std::size_t w = 0; w < words; ++w) {
      const Word x = (mask ? mask[w] : 0) | hn_carry;
      const Word d0 = (((x & vp[w]) + vp[w]) ^ vp[w]) | x | vn[w];
      Word hp = vn[w] | ~(d0 | vp[w]);
      Word hn = d0 & vp[w];
      if (w + 1 == words) {
        distance += (hp & last) != 0;
        distance -= (hn & last) != 0;
      }
      const Word hp_out = hp >> 63;
      const Word hn_out = hn >> 63;
      hp = (hp << 1) | hp_carry;
      hn = (hn << 1) | hn_carry;
      hp_carry = hp_out;
      hn_carry = hn_out;
      vp[w] = hn | ~(d0 | hp);
      vn[w] = hp & d0;
    }
  }
  return distance;
}

}  // namespace

std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b) {
  // A common prefix or suffix never changes the distance; dropping it often
  // leaves little to compare between similar outputs.
  while (!a.empty() && !b.empty() && a.front() == b.front()) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  while (!a.empty() && !b.empty() && a.back() == b.back()) {
    a.remove_suffix(1);
    b.remove_suffix(1);
  }
  // The shorter one is the pattern: the work is its words times the text's length.
  if (a.size() > b.size()) std::swap(a, b);
  if (a.empty()) return b.size();
  const MatchMasks masks(a);
  return masks.words() == 1 ? distance_one_word(masks, a.size(), b) : distance_blocks(masks, a.size(), b);
}

}  // namespace quillmere::drift
