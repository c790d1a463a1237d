// The merge of very long pieces, in exactly the order of the simple scan
// (lowest rank first, leftmost on a tie), without a heap of all pairs.
//
// Pairs wait in one bucket per rank. The lowest non-empty bucket is taken as
// a run sorted by position and merged from left to right. A merge at rank r
// never makes a new pair of rank r (the joined bytes are longer than r's
// token), so a run only loses entries while it is merged; a new pair of a
// lower rank (rare in the published tables) suspends the run until the
// lower buckets are empty again. Pairs present at the start are placed by a
// counting sort, which leaves every bucket already in position order.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "tokens/bpe.hpp"
#include "tokens/scratch_pages.hpp"

namespace quillmere::tokens {

namespace {

using Index = std::uint32_t;

constexpr std::size_t kMaxPiece = std::numeric_limits<Index>::max() / 3;

// The non-empty buckets, one bit each, with a summary word per 64 words.
class BucketBits {
 public:
  explicit BucketBits(std::size_t buckets) : words_((buckets + 63) / 64), summary_((words_.size() + 63) / 64) {}
  void set(std::size_t r) {
    words_[r / 64] |= std::uint64_t{1} << (r % 64);
    summary_[r / 4096] |= std::uint64_t{1} << (r / 64 % 64);
  }
  void clear(std::size_t r) {
    std::uint64_t& word = words_[r / 64];
    word &= ~(std::uint64_t{1} << (r % 64));
    if (word == 0) summary_[r / 4096] &= ~(std::uint64_t{1} << (r / 64 % 64));
  }
  // The lowest set bucket, or kNoRank.
  std::uint32_t lowest() const {
    for (std::size_t s = 0; s < summary_.size(); ++s) {
      if (summary_[s] == 0) continue;
      const std::size_t w = s * 64 + static_cast<std::size_t>(std::countr_zero(summary_[s]));
      return static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(words_[w])));
    }
    return kNoRank;
  }

 private:
  std::vector<std::uint64_t> words_;
  std::vector<std::uint64_t> summary_;
};

class BucketMerge {
 public:
  BucketMerge(const RankTable& ranks, const unsigned char* piece, std::size_t len)
      : ranks_(ranks), piece_(piece), len_(len), rank_limit_(ranks.rank_limit()),
        layout_(len, rank_limit_), memory_(layout_.bytes), bits_(rank_limit_) {
    if (!memory_.data()) throw std::bad_alloc();
    const Layout& layout = layout_;
    auto* base = static_cast<unsigned char*>(memory_.data());
    parts_ = reinterpret_cast<Part*>(base + layout.parts);
    initial_ = reinterpret_cast<Index*>(base + layout.initial);
    nodes_ = reinterpret_cast<Node*>(base + layout.nodes);
    runs_ = reinterpret_cast<Index*>(base + layout.runs);
    first_ = reinterpret_cast<Index*>(base + layout.first);
    initial_end_ = reinterpret_cast<Index*>(base + layout.initial_end);
    pending_ = reinterpret_cast<Index*>(base + layout.pending);
  }

  std::size_t count() {
    place_initial_pairs();
    std::size_t parts = len_;
    // The runs being merged lie in runs_ one above the other, each frame
    // owning [base, end) and merged up to cursor; the top one, of the lowest
    // rank, is merged, the ones below it wait for it.
    struct Frame {
      std::uint32_t rank;
      std::size_t base, cursor, end;
    };
    std::vector<Frame> frames;
    for (;;) {
      const std::uint32_t waiting = bits_.lowest();
      if (frames.empty() || waiting < frames.back().rank) {
        if (waiting == kNoRank) return parts;
        const std::size_t base = runs_size_;
        take_bucket(waiting);
        frames.push_back({waiting, base, base, runs_size_});
      } else if (waiting == frames.back().rank) {
        // Pairs of this rank that lower merges made while it waited.
        Frame& frame = frames.back();
        take_bucket(waiting);
        std::inplace_merge(runs_ + frame.cursor, runs_ + frame.end, runs_ + runs_size_);
        frame.end = runs_size_;
      }
      Frame& frame = frames.back();
      current_ = frame.rank;
      lower_made_ = false;
      while (frame.cursor < frame.end && !lower_made_) {
        // The parts a run reaches lie ahead in position order: fetching
        // them early overlaps the memory waits of several merges.
        if (frame.cursor + kAhead < frame.end) __builtin_prefetch(&parts_[runs_[frame.cursor + kAhead]], 1);
        const Index i = runs_[frame.cursor++];
        if (parts_[i].rank != current_) continue;  // merged away, or its pair changed
        merge_at(i);
        --parts;
      }
      if (frame.cursor == frame.end) {
        runs_size_ = frame.base;
        frames.pop_back();
      }
    }
  }

 private:
  struct Node {
    Index pos;
    Index next;
  };
  // A part that starts at some offset: its length, that of the part before
  // it (0 at the start), and the rank of it joined with the next part
  // (kNoRank when there is none, or when the offset starts no part). Every
  // part is a token or a byte, so the lengths are small; keeping the three
  // together makes a merge touch a few cache lines.
  struct Part {
    std::uint32_t rank;
    std::uint16_t len;
    std::uint16_t prev_len;
  };
  static constexpr std::size_t kAhead = 8;

  // Where each array lies in the one block of memory, and its size. Pieces
  // shorter than 4 GiB only. Bounds: every merge adds at most two pairs to
  // the lists, and every pair enters a run once.
  struct Layout {
    std::size_t parts, initial, nodes, runs, first, initial_end, pending, bytes;
    Layout(std::size_t len, std::size_t ranks) {
      std::size_t at = 0;
      const auto take = [&](std::size_t size) {
        const std::size_t start = at;
        at += (size + 63) / 64 * 64;
        return start;
      };
      parts = take(len * sizeof(Part));
      initial = take(len * sizeof(Index));
      nodes = take(2 * len * sizeof(Node));
      runs = take(3 * len * sizeof(Index));
      first = take((ranks + 1) * sizeof(Index));
      initial_end = take(ranks * sizeof(Index));
      pending = take(ranks * sizeof(Index));
      bytes = at;
    }
  };

  // Counting sort of the byte pairs by rank: stable, so each bucket's
  // initial pairs come out in position order.
  void place_initial_pairs() {
    for (std::size_t i = 0; i < len_; ++i) {
      const std::uint32_t r = i + 1 < len_ ? ranks_.find(piece_ + i, 2) : kNoRank;
      parts_[i] = {r, 1, static_cast<std::uint16_t>(i > 0)};
      if (r != kNoRank) ++first_[r + 1];
    }
    for (std::size_t r = 1; r <= rank_limit_; ++r) {
      if (first_[r] != 0) bits_.set(r - 1);
      first_[r] += first_[r - 1];
    }
    std::copy(first_, first_ + rank_limit_, initial_end_);
    for (std::size_t i = 0; i + 1 < len_; ++i)
      if (parts_[i].rank != kNoRank) initial_[initial_end_[parts_[i].rank]++] = static_cast<Index>(i);
  }

  // Appends bucket r's live pairs to runs_ in position order and empties it.
  void take_bucket(std::uint32_t r) {
    Index* const begin = runs_ + runs_size_;
    Index* const mid = std::copy(initial_ + first_[r], initial_ + initial_end_[r], begin);
    first_[r] = initial_end_[r];
    Index* end = mid;
    for (Index n = pending_[r]; n != 0; n = nodes_[n - 1].next)
      if (parts_[nodes_[n - 1].pos].rank == r) *end++ = nodes_[n - 1].pos;
    pending_[r] = 0;
    bits_.clear(r);
    runs_size_ = static_cast<std::size_t>(end - runs_);
    // Pending pairs were pushed on a list: newest first, often in reverse order.
    if (std::is_sorted(mid, end, std::greater<>())) std::reverse(mid, end);
    else std::sort(mid, end);
    std::inplace_merge(begin, mid, end);
  }

  void add_pair(std::size_t i) {
    const std::uint32_t r = parts_[i].rank;
    if (r == kNoRank) return;
    nodes_[node_count_++] = {static_cast<Index>(i), pending_[r]};
    pending_[r] = static_cast<Index>(node_count_);
    bits_.set(r);
    if (r < current_) lower_made_ = true;
  }

  void merge_at(std::size_t i) {
    Part& part = parts_[i];
    Part& gone = parts_[i + part.len];
    part.len = static_cast<std::uint16_t>(part.len + gone.len);
    gone.rank = kNoRank;
    // The joined part's new pairs, with its right and with its left
    // neighbour: both looked up at once, so that their memory waits overlap.
    const std::size_t after = i + part.len;
    const std::size_t before = i - part.prev_len;
    const bool right = after < len_;
    const bool left = part.prev_len != 0;
    if (right) parts_[after].prev_len = part.len;
    const std::size_t right_len = right ? part.len + parts_[after].len : 0;
    const std::size_t left_len = part.prev_len + part.len;
    const RankTable::Probe right_probe = right ? ranks_.probe(piece_ + i, right_len) : RankTable::Probe{};
    const RankTable::Probe left_probe = left ? ranks_.probe(piece_ + before, left_len) : RankTable::Probe{};
    if (right) ranks_.prefetch(right_probe);
    if (left) ranks_.prefetch(left_probe);
    part.rank = right ? ranks_.find(right_probe, piece_ + i, right_len) : kNoRank;
    add_pair(i);
    if (left) {
      parts_[before].rank = ranks_.find(left_probe, piece_ + before, left_len);
      add_pair(before);
    }
  }

  const RankTable& ranks_;
  const unsigned char* piece_;
  std::size_t len_;
  std::size_t rank_limit_;
  Layout layout_;
  ScratchPages memory_;  // the arrays below, zeroed
  Part* parts_;          // by offset
  Index* initial_;       // the initial pairs, by rank, then position
  Index* first_;         // by rank: where its initial pairs not yet taken start in initial_
  Index* initial_end_;   // by rank: where they end
  Index* pending_;       // by rank: 1 + the newest node of its list of later pairs, 0 for none
  Node* nodes_;          // those lists (next: 1 + index, 0 ends); pairs changed since are skipped
  std::size_t node_count_ = 0;
  Index* runs_;          // the runs being merged, suspended ones below
  std::size_t runs_size_ = 0;
  BucketBits bits_;
  std::uint32_t current_ = kNoRank;
  bool lower_made_ = false;
};

}  // namespace

std::size_t bpe_count_by_buckets(const RankTable& ranks, const unsigned char* piece, std::size_t len) {
  if (len < 2) return len;
  if (len > kMaxPiece) return bpe_count_by_heap(ranks, piece, len);
  return BucketMerge(ranks, piece, len).count();
}

}  // namespace quillmere::tokens
