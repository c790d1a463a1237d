#pragma once
// Remembers the token counts of recently merged pieces, per thread. Real text
// repeats its words (and its rules of dashes): about nine in ten pieces that
// need merging were merged before, and a cache hit costs far less than the
// merge.
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "tokens/hot_pieces.hpp"
#include "tokens/short_bytes.hpp"

namespace quillmere::tokens {

// Two-way set associative: a piece has two places, in one cache line, chosen
// by its hash; the one used less recently gives way to a new piece. Holds
// pieces of up to EntryBytes - 6 bytes.
template <std::size_t EntryBytes, std::size_t Entries>
class PieceCacheOf {
 public:
  static constexpr std::size_t kMaxPiece = EntryBytes - 6;

  // The count, or 0 when the piece is not there. hash: any well-mixed hash
  // of the piece; table_id: the rank table's id(), as counts differ by table.
  std::size_t find(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len) {
    Entry* set = set_of(hash);
    if (set[0].holds(table_id, p, len)) return set[0].count;
    if (set[1].holds(table_id, p, len)) {
      std::swap(set[0], set[1]);  // most recently used first
      return set[0].count;
    }
    return 0;
  }
  void prefetch(std::size_t hash) const { __builtin_prefetch(set_of(hash)); }
  void store(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len, std::size_t count) {
    Entry* set = set_of(hash);
    set[1] = set[0];
    set[0].table_id = table_id;
    set[0].len = static_cast<std::uint8_t>(len);
    set[0].count = static_cast<std::uint8_t>(count);  // never more than len
    copy_bytes(set[0].bytes, p, len);
  }

 private:
  static_assert((Entries & (Entries - 1)) == 0 && Entries >= 2 && EntryBytes - 6 <= 255);
  struct Entry {  // all zero: empty (table ids start at 1)
    std::uint32_t table_id;
    std::uint8_t len;
    std::uint8_t count;
    unsigned char bytes[kMaxPiece];

    bool holds(std::uint32_t id, const unsigned char* p, std::size_t n) const {
      return table_id == id && len == n && same_bytes(bytes, p, n);
    }
  };
  static_assert(sizeof(Entry) == EntryBytes && std::is_trivial_v<Entry>);
  Entry* set_of(std::size_t hash) { return &entries_[(hash & (Entries / 2 - 1)) * 2]; }
  const Entry* set_of(std::size_t hash) const { return &entries_[(hash & (Entries / 2 - 1)) * 2]; }

  alignas(64) Entry entries_[Entries];
};

// The calling thread's caches: the hot pieces, one for the many short pieces,
// a smaller one for long pieces, which cost the most to merge.
struct PieceCaches {
  HotPieces hot;                         // 64 KiB
  PieceCacheOf<32, 65536> short_pieces;  // 2 MiB
  PieceCacheOf<128, 1024> long_pieces;   // 128 KiB

  static PieceCaches& for_this_thread() {
    // From the heap: the threads of every large batch make theirs, and the
    // allocator reuses the memory that earlier threads gave back, where fresh
    // pages for each would fault in one at a time under a lock of the whole
    // process.
    thread_local const std::unique_ptr<PieceCaches> caches = std::make_unique<PieceCaches>();  // zeroed
    return *caches;
  }
};

}  // namespace quillmere::tokens
