#pragma once
// Remembers the token counts of recently merged pieces, per thread. Real text
// repeats its words (and its rules of dashes): about nine in ten pieces that
// need merging were merged before, and a cache hit costs far less than the
// merge.
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillmere::tokens {

// Direct-mapped: a piece has one place, chosen by its hash, and a newer piece
// there replaces it. Holds pieces of up to EntryBytes - 6 bytes.
template <std::size_t EntryBytes, std::size_t Entries>
class PieceCacheOf {
 public:
  static constexpr std::size_t kMaxPiece = EntryBytes - 6;

  // The count, or 0 when the piece is not there. hash: any well-mixed hash
  // of the piece; table_id: the rank table's id(), as counts differ by table.
  std::size_t find(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len) const {
    const Entry& e = entries_[hash & (Entries - 1)];
    return e.table_id == table_id && e.len == len && std::memcmp(e.bytes, p, len) == 0 ? e.count : 0;
  }
  void store(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len, std::size_t count) {
    Entry& e = entries_[hash & (Entries - 1)];
    e.table_id = table_id;
    e.len = static_cast<std::uint8_t>(len);
    e.count = static_cast<std::uint8_t>(count);  // never more than len
    std::memcpy(e.bytes, p, len);
  }

 private:
  static_assert((Entries & (Entries - 1)) == 0 && EntryBytes - 6 <= 255);
  struct Entry {
    std::uint32_t table_id = 0;  // 0: empty (table ids start at 1)
    std::uint8_t len = 0;
    std::uint8_t count = 0;
    unsigned char bytes[kMaxPiece] = {};
  };
  static_assert(sizeof(Entry) == EntryBytes);
  Entry entries_[Entries];
};

// The calling thread's caches: one for the many short pieces, a smaller one
// for long pieces, which cost the most to merge.
struct PieceCaches {
  PieceCacheOf<32, 16384> short_pieces;  // 512 KiB
  PieceCacheOf<128, 1024> long_pieces;   // 128 KiB

  static PieceCaches& for_this_thread() {
    thread_local std::unique_ptr<PieceCaches> caches = std::make_unique<PieceCaches>();
    return *caches;
  }
};

}  // namespace quillmere::tokens
