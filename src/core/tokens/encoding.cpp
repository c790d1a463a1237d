#include "tokens/encoding.hpp"

#include "tokens/bpe.hpp"
#include "tokens/piece_cache.hpp"

namespace quillmere::tokens {

namespace {

// Each piece is settled by the first of these that knows it: a piece of one
// byte is one token; the hot pieces; the rank table (a whole token); the
// piece caches; else merging. The rank table and the piece cache are larger
// than the processor's caches, so each lookup would wait for memory: pieces
// go through them a batch at a time, every slot of a batch fetched before
// the first is read, so that those waits overlap.
template <SplitPattern P>
std::size_t count_segment(const RankTable& ranks, const unsigned char* begin, const unsigned char* end) {
  constexpr std::size_t kBatch = 16;
  struct Piece {
    const unsigned char* start;
    std::size_t len;
    RankTable::Probe probe;
    HotPieces::Key hot;
  };
  Piece batch[kBatch];
  std::size_t unknown[kBatch];  // of the batch, the pieces that are not tokens
  PieceCaches& caches = PieceCaches::for_this_thread();
  const std::uint32_t table = ranks.id();
  std::size_t tokens = 0;

  const auto remember = [&](const Piece& piece, std::size_t count) {
    if (piece.len <= HotPieces::kMaxPiece) caches.hot.store(table, piece.hot, piece.len, count);
  };
  const auto cached_count = [&](auto& cache, const Piece& piece) {
    std::size_t count = cache.find(table, piece.probe.slot, piece.start, piece.len);
    if (count == 0) {
      count = bpe_token_count(ranks, piece.start, piece.len);
      cache.store(table, piece.probe.slot, piece.start, piece.len, count);
    }
    return count;
  };

  Splitter splitter(begin, end);
  const unsigned char* start = begin;
  while (!splitter.done()) {
    std::size_t n = 0;
    while (n < kBatch && !splitter.done()) {
      const unsigned char* stop = splitter.template next<P>();
      const auto len = static_cast<std::size_t>(stop - start);
      Piece& piece = batch[n];
      piece.start = start;
      piece.len = len;
      start = stop;
      if (len == 1) {
        ++tokens;
        continue;
      }
      if (len <= HotPieces::kMaxPiece) {
        piece.hot = HotPieces::key(piece.start, len, end);
        if (const std::size_t count = caches.hot.find(table, piece.hot, len)) {
          tokens += count;
          continue;
        }
      }
      piece.probe = ranks.probe(piece.start, len);
      ranks.prefetch(piece.probe);
      ++n;
    }
    std::size_t unknowns = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Piece& piece = batch[i];
      if (ranks.find(piece.probe, piece.start, piece.len) != kNoRank) {
        ++tokens;
        remember(piece, 1);
      } else if (piece.len == 2) {
        tokens += 2;  // two single bytes, each a token
        remember(piece, 2);
      } else {
        if (piece.len <= caches.short_pieces.kMaxPiece) caches.short_pieces.prefetch(piece.probe.slot);
        unknown[unknowns++] = i;
      }
    }
    for (std::size_t u = 0; u < unknowns; ++u) {
      const Piece& piece = batch[unknown[u]];
      std::size_t count;
      if (piece.len <= caches.short_pieces.kMaxPiece) count = cached_count(caches.short_pieces, piece);
      else if (piece.len <= caches.long_pieces.kMaxPiece) count = cached_count(caches.long_pieces, piece);
      else count = bpe_token_count(ranks, piece.start, piece.len);
      tokens += count;
      remember(piece, count);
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
