#include "tokens/encoding.hpp"

#include "tokens/bpe.hpp"

namespace quillmere::tokens {

namespace {

template <SplitPattern P>
std::size_t count_segment(const RankTable& ranks, const unsigned char* begin, const unsigned char* end) {
  std::size_t tokens = 0;
  Splitter splitter(begin, end);
  const unsigned char* start = begin;
  while (!splitter.done()) {
    const unsigned char* stop = splitter.template next<P>();
    const auto len = static_cast<std::size_t>(stop - start);
    tokens += ranks.find(start, len) != kNoRank ? 1 : bpe_token_count(ranks, start, len);
    start = stop;
  }
  return tokens;
}

std::size_t count_plain(SplitPattern pattern, const RankTable& ranks, std::string_view text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  switch (pattern) {
    case SplitPattern::Gpt2: return count_segment<SplitPattern::Gpt2>(ranks, begin, end);
    case SplitPattern::Cl100k: return count_segment<SplitPattern::Cl100k>(ranks, begin, end);
    case SplitPattern::O200k: return count_segment<SplitPattern::O200k>(ranks, begin, end);
  }
  return 0;
}

}  // namespace

std::size_t Encoding::count(std::string_view text) const {
  std::size_t tokens = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const SpecialTokens::Match special = special_tokens.find(text, pos);
    const std::size_t stop = special.pos == std::string_view::npos ? text.size() : special.pos;
    // The split runs on the text between special tokens on its own, so a
    // look-ahead at its end sees the end of the text.
    tokens += count_plain(pattern, *ranks, text.substr(pos, stop - pos));
    if (special.pos == std::string_view::npos) break;
    ++tokens;
    pos = special.pos + special.len;
  }
  return tokens;
}

}  // namespace quillmere::tokens
