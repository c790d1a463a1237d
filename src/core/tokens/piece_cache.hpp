#pragma once
// Remembers the token counts of recently merged pieces, per thread. Real text
// repeats its words: about nine in ten pieces that need merging were merged
// before, and a cache hit costs far less than the merge.
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillmere::tokens {

class PieceCache {
 public:
  static constexpr std::size_t kMaxPiece = 24;  // longer pieces are rare and not kept

  // The calling thread's cache.
  static PieceCache& for_this_thread() {
    thread_local std::unique_ptr<PieceCache> cache = std::make_unique<PieceCache>();
    return *cache;
  }

  // hash: any well-mixed hash of the piece's bytes. 0 when absent.
  std::uint8_t find(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len) const {
    const Entry& e = entries_[hash & (kEntries - 1)];
    return e.table_id == table_id && e.len == len && std::memcmp(e.bytes, p, len) == 0 ? e.count : 0;
  }
  void store(std::uint32_t table_id, std::size_t hash, const unsigned char* p, std::size_t len, std::size_t count) {
    Entry& e = entries_[hash & (kEntries - 1)];
    e.table_id = table_id;
    e.len = static_cast<std::uint8_t>(len);
    e.count = static_cast<std::uint8_t>(count);
    std::memcpy(e.bytes, p, len);
  }

 private:
  static constexpr std::size_t kEntries = 16384;
  struct Entry {
    std::uint32_t table_id = 0;  // 0: empty (table ids start at 1)
    std::uint8_t len = 0;
    std::uint8_t count = 0;
    unsigned char bytes[kMaxPiece + 2] = {};
  };
  static_assert(sizeof(Entry) == 32);
  Entry entries_[kEntries];
};

}  // namespace quillmere::tokens
