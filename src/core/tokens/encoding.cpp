#include "tokens/encoding.hpp"

#include "tokens/bpe.hpp"
#include "tokens/piece_cache.hpp"

namespace quillmere::tokens {

namespace {

template <class Cache, class Piece>
std::size_t cached_count(Cache& cache, const RankTable& ranks, const Piece& piece) {
  std::size_t count = cache.find(ranks.id(), piece.probe.slot, piece.start, piece.len);
  if (count == 0) {
    count = bpe_token_count(ranks, piece.start, piece.len);
    cache.store(ranks.id(), piece.probe.slot, piece.start, piece.len, count);
  }
  return count;
}

// Pieces are looked up whole a batch at a time: the rank table is larger than
// the processor's caches, so each lookup would wait for memory; fetching a
// batch's slots together overlaps those waits.
template <SplitPattern P>
std::size_t count_segment(const RankTable& ranks, const unsigned char* begin, const unsigned char* end) {
  constexpr std::size_t kBatch = 16;
  struct Piece {
    const unsigned char* start;
    std::size_t len;
    RankTable::Probe probe;
  };
  Piece batch[kBatch];
  PieceCaches& caches = PieceCaches::for_this_thread();
  std::size_t tokens = 0;
  Splitter splitter(begin, end);
  const unsigned char* start = begin;
  while (!splitter.done()) {
    std::size_t n = 0;
    for (; n < kBatch && !splitter.done(); ++n) {
      const unsigned char* stop = splitter.template next<P>();
      const auto len = static_cast<std::size_t>(stop - start);
      batch[n] = {start, len, ranks.probe(start, len)};
      ranks.prefetch(batch[n].probe);
      start = stop;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const Piece& piece = batch[i];
      if (ranks.find(piece.probe, piece.start, piece.len) != kNoRank) {
        ++tokens;
      } else if (piece.len == 2) {
        tokens += 2;  // two single bytes, each a token
      } else if (piece.len <= caches.short_pieces.kMaxPiece) {
        tokens += cached_count(caches.short_pieces, ranks, piece);
      } else if (piece.len <= caches.long_pieces.kMaxPiece) {
        tokens += cached_count(caches.long_pieces, ranks, piece);
      } else {
        tokens += bpe_token_count(ranks, piece.start, piece.len);
      }
    }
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
