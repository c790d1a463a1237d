#include "tokens/bpe.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace quillmere::tokens {

std::size_t bpe_token_count(const RankTable& ranks, const unsigned char* piece, std::size_t len) {
  if (len <= kShortPieceLimit) return bpe_count_by_scan(ranks, piece, len);
  if (len < kBucketPieceMin) return bpe_count_by_heap(ranks, piece, len);
  return bpe_count_by_buckets(ranks, piece, len);
}

namespace {

struct LowestPair {
  std::size_t index;
  std::uint32_t rank;  // kNoRank when no pair is a token
};
// Part i of a piece being merged: where it starts, and the rank of it and
// part i + 1 joined. Side by side, so that dropping a boundary is one move.
struct Part {
  std::uint32_t start;
  std::uint32_t rank;
};

// The lowest rank of parts[0, n), the leftmost on a tie. As one key of rank
// above index, so that the loop has no branch to mispredict.
LowestPair lowest_pair(const Part* parts, std::size_t n) {
  std::uint64_t lowest = std::uint64_t{kNoRank} << 32;
  for (std::size_t i = 0; i < n; ++i) lowest = std::min(lowest, std::uint64_t{parts[i].rank} << 32 | i);
  return {static_cast<std::size_t>(lowest & 0xFFFFFFFF), static_cast<std::uint32_t>(lowest >> 32)};
}

}  // namespace

std::size_t bpe_count_by_scan(const RankTable& ranks, const unsigned char* piece, std::size_t len) {
  if (len < 2) return len;
  // Parts are [part[i].start, part[i + 1].start); part[parts].start == len
  // closes the last part, and its rank (like that of the last part) is never read.
  std::vector<Part> heap_part;
  Part stack_part[kShortPieceLimit + 1];
  Part* part = stack_part;
  if (len > kShortPieceLimit) {
    heap_part.resize(len + 1);
    part = heap_part.data();
  }
  std::size_t parts = len;
  for (std::size_t i = 0; i + 1 < len; ++i) part[i] = {static_cast<std::uint32_t>(i), ranks.find(piece + i, 2)};
  part[len - 1] = {static_cast<std::uint32_t>(len - 1), kNoRank};
  part[len] = {static_cast<std::uint32_t>(len), kNoRank};

  for (;;) {
    const auto [best, best_rank] = lowest_pair(part, parts - 1);
    if (best_rank == kNoRank) return parts;
    // Drop the boundary between parts best and best + 1.
    for (std::size_t i = best + 1; i < parts; ++i) part[i] = part[i + 1];
    --parts;
    // The joined part's new pairs, with its right and with its left
    // neighbour: both looked up at once, so that their memory waits overlap.
    const bool right = best + 1 < parts;
    const bool left = best > 0;
    const std::uint32_t at = part[best].start;
    const std::size_t right_len = right ? part[best + 2].start - at : 0;
    const std::size_t left_len = left ? part[best + 1].start - part[best - 1].start : 0;
    const RankTable::Probe right_probe = right ? ranks.probe(piece + at, right_len) : RankTable::Probe{};
    const RankTable::Probe left_probe = left ? ranks.probe(piece + part[best - 1].start, left_len) : RankTable::Probe{};
    if (right) ranks.prefetch(right_probe);
    if (left) ranks.prefetch(left_probe);
    part[best].rank = right ? ranks.find(right_probe, piece + at, right_len) : kNoRank;
    if (left) part[best - 1].rank = ranks.find(left_probe, piece + part[best - 1].start, left_len);
  }
}

namespace {

// Index is the type of a byte offset in the piece, Key that of a heap entry
// (rank above offset): 32 and 64 bits unless the piece is 4 GiB or longer.
template <class Index, class Key>
std::size_t count_by_heap(const RankTable& ranks, const unsigned char* piece, std::size_t len) {
  // Parts form a linked list over their start offsets: part i (alive) ends
  // where next[i] starts. rank[i] is the rank of part i joined with the next.
  constexpr Index kEnd = std::numeric_limits<Index>::max();
  constexpr int kShift = std::numeric_limits<Index>::digits;
  std::vector<Index> next(len), prev(len);
  std::vector<std::uint32_t> rank(len);
  for (std::size_t i = 0; i < len; ++i) {
    next[i] = i + 1 < len ? static_cast<Index>(i + 1) : kEnd;
    prev[i] = i > 0 ? static_cast<Index>(i - 1) : kEnd;
  }
  const auto joined_rank = [&](Index i) {
    const Index j = next[i];
    if (j == kEnd) return kNoRank;
    return ranks.find(piece + i, (next[j] == kEnd ? len : std::size_t{next[j]}) - i);
  };

  // Min-heap of (rank, start): the lowest rank first, the leftmost on a tie,
  // which is the order the simple scan merges in. An entry is stale once its
  // part is gone or its rank changed. A part's joined span only ever grows,
  // so its rank never returns to an earlier value and staleness is exact.
  const auto key = [](std::uint32_t r, Index i) { return static_cast<Key>(Key{r} << kShift | i); };
  std::vector<Key> heap;
  heap.reserve(len);
  const auto push = [&](Index i) {
    if (rank[i] == kNoRank) return;
    heap.push_back(key(rank[i], i));
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
  };
  for (std::size_t i = 0; i < len; ++i) {
    rank[i] = joined_rank(static_cast<Index>(i));
    if (rank[i] != kNoRank) heap.push_back(key(rank[i], static_cast<Index>(i)));
  }
  std::make_heap(heap.begin(), heap.end(), std::greater<>());

  std::size_t parts = len;
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    const Key top = heap.back();
    heap.pop_back();
    const auto i = static_cast<Index>(top);
    if (rank[i] != static_cast<std::uint32_t>(top >> kShift)) continue;  // stale (a removed part has kNoRank)
    const Index gone = next[i];
    next[i] = next[gone];
    if (next[gone] != kEnd) prev[next[gone]] = i;
    rank[gone] = kNoRank;
    --parts;
    rank[i] = joined_rank(i);
    push(i);
    if (prev[i] != kEnd) {
      rank[prev[i]] = joined_rank(prev[i]);
      push(prev[i]);
    }
  }
  return parts;
}

}  // namespace

std::size_t bpe_count_by_heap(const RankTable& ranks, const unsigned char* piece, std::size_t len) {
  if (len < 2) return len;
  if (len < std::numeric_limits<std::uint32_t>::max())
    return count_by_heap<std::uint32_t, std::uint64_t>(ranks, piece, len);
  return count_by_heap<std::uint64_t, unsigned __int128>(ranks, piece, len);
}

}  // namespace quillmere::tokens
