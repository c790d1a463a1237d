#pragma once
// The counts of the short pieces met most recently, per thread, looked up
// before the rank table and the piece cache. Real text is mostly a few
// thousand short words; this table is small enough to stay in the
// processor's nearest caches, where the rank table (megabytes) makes each
// lookup wait for memory.
#include <bit>
#include <cstdint>
#include <cstring>

namespace quillmere::tokens {

class HotPieces {
 public:
  static constexpr std::size_t kMaxPiece = 8;

  // A piece of 1..kMaxPiece bytes packed into one word, zero-padded, and
  // where its slot is. Reads only [p, p + len) unless p + 8 <= readable_end.
  struct Key {
    std::uint64_t bytes;
    std::size_t slot;
  };
  static Key key(const unsigned char* p, std::size_t len, const unsigned char* readable_end) {
    std::uint64_t v = 0;
    if (std::endian::native == std::endian::little && readable_end - p >= 8) {
      std::memcpy(&v, p, 8);
      if (len < 8) v &= (std::uint64_t{1} << (8 * len)) - 1;
    } else {
      for (std::size_t i = 0; i < len; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    }
    const std::uint64_t hash = (v ^ (std::uint64_t{len} << 61)) * 0x9E3779B97F4A7C15ull;
    return {v, static_cast<std::size_t>(hash >> (64 - kSlotBits))};
  }

  // The count, or 0 when the piece is not there. table_id: the rank table's
  // id(), as counts differ by table.
  std::size_t find(std::uint32_t table_id, const Key& key, std::size_t len) const {
    const Entry& e = entries_[key.slot];
    if (e.bytes == key.bytes && (e.meta & ~kCountMask) == meta_of(table_id, len, 0)) return (e.meta & kCountMask) >> 8;
    return 0;
  }
  void store(std::uint32_t table_id, const Key& key, std::size_t len, std::size_t count) {
    entries_[key.slot] = {key.bytes, meta_of(table_id, len, count)};
  }

 private:
  static constexpr unsigned kSlotBits = 12;
  static constexpr std::uint64_t kCountMask = 0xFF00;
  // table id << 32 | count << 8 | length; all zero (empty) never matches, as
  // table ids start at 1.
  static std::uint64_t meta_of(std::uint32_t table_id, std::size_t len, std::size_t count) {
    return std::uint64_t{table_id} << 32 | std::uint64_t{count} << 8 | len;
  }
  struct Entry {
    std::uint64_t bytes;
    std::uint64_t meta;
  };
  alignas(64) Entry entries_[std::size_t{1} << kSlotBits];  // 64 KiB
};

}  // namespace quillmere::tokens
