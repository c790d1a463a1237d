#pragma once
// The merge ranks of one encoding: token bytes -> rank, read from the
// published ".tiktoken" text form.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tokens/short_bytes.hpp"
#include "tokens/zeroed_pages.hpp"
#include "util/result.hpp"

namespace quillmere::tokens {

inline constexpr std::uint32_t kNoRank = UINT32_MAX;

// Open-addressing hash table tuned for the lookups byte-pair merging makes:
// short keys, most of them found. A slot holds the key's first 8 bytes, so a
// key of up to 8 bytes is compared without touching the byte store.
class RankTable {
 public:
  // Parses "base64 rank\n" lines. Fails on anything malformed or duplicated.
  static Result<RankTable, std::string> parse(std::string_view text);

  // A lookup in two steps, so that callers can start fetching the slot from
  // memory (prefetch) well before they need the answer.
  struct Probe {
    std::uint64_t head;
    std::size_t slot;
    std::uint8_t tag;
  };
  Probe probe(const unsigned char* p, std::size_t len) const {
    if (len == 2 || len > max_len_) return {0, 0, 0};
    const std::uint64_t head = load_head(p, len);
    return probe_of(head, hash_of(head, len > 8 ? load8(p + len - 8) : 0, len));
  }
  void prefetch(const Probe& probe) const {
    __builtin_prefetch(&tags()[probe.slot]);
    __builtin_prefetch(&slots()[probe.slot]);
  }
  // The tags (one byte a slot, small enough to stay in the processor's
  // cache) settle most misses without touching the slots.
  std::uint32_t find(const Probe& probe, const unsigned char* p, std::size_t len) const {
    if (len == 2) return pair_ranks_[(std::size_t{p[0]} << 8) | p[1]];
    if (len > max_len_) return kNoRank;
    for (std::size_t i = probe.slot;; i = (i + 1) & mask_) {
      const std::uint8_t tag = tags()[i];
      if (tag == 0) return kNoRank;
      if (tag != probe.tag) continue;
      const Slot& slot = slots()[i];
      if (slot.head == probe.head && (slot.where & 0xFF) == len &&
          (len <= 8 || same_bytes(token_bytes(slot.where) + 8, p + 8, len - 8)))
        return slot.rank;
    }
  }

  std::uint32_t find(const unsigned char* p, std::size_t len) const { return find(probe(p, len), p, len); }
  std::uint32_t find(std::string_view bytes) const {
    return find(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }

  // Distinct for every table made in this process (never 0).
  std::uint32_t id() const { return id_; }
  std::size_t size() const { return size_; }
  std::size_t max_token_length() const { return max_len_; }
  // One more than the highest rank (0 for an empty table).
  std::size_t rank_limit() const { return rank_limit_; }

 private:
  struct Slot {
    std::uint64_t head;   // first up to 8 bytes, little-endian, zero-padded
    std::uint32_t rank;
    std::uint32_t where;  // offset in bytes_ << 8 | length
  };

  static std::uint64_t load8(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  // Reads exactly len bytes (never past the key), packed like load8 would.
  static std::uint64_t load_head(const unsigned char* p, std::size_t len) {
    if (len >= 8) return load8(p);
    if (len >= 4) {
      std::uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + len - 4, 4);
      return lo | (std::uint64_t{hi} << ((len - 4) * 8));
    }
    if (len == 0) return 0;
    return std::uint64_t{p[0]} | (std::uint64_t{p[len / 2]} << (8 * (len / 2))) |
           (std::uint64_t{p[len - 1]} << (8 * (len - 1)));
  }
  // Multiplicative hashing. Only the product's high bits depend on every bit
  // of the key (the low bits see only its first bytes): the top ones choose
  // the slot, the eight below them the tag.
  static std::uint64_t hash_of(std::uint64_t head, std::uint64_t tail, std::size_t len) {
    const std::uint64_t key = head ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ (std::uint64_t{len} << 59);
    return key * 0x9E3779B97F4A7C15ull;
  }
  Probe probe_of(std::uint64_t head, std::uint64_t hash) const {
    const auto tag = static_cast<std::uint8_t>(hash >> (shift_ - 8));
    return {head, static_cast<std::size_t>(hash >> shift_), static_cast<std::uint8_t>(tag + (tag == 0))};
  }

  // Puts entry (whose bytes are in bytes_) at or after its probe's slot;
  // false if the same token is there already.
  bool insert(const Probe& probe, const Slot& entry);

  std::uint32_t id_ = 0;
  Slot* slots() const { return static_cast<Slot*>(slots_.data()); }
  char* bytes() const { return static_cast<char*>(bytes_.data()); }
  const unsigned char* token_bytes(std::uint32_t where) const {
    return static_cast<const unsigned char*>(bytes_.data()) + (where >> 8);
  }
  std::uint8_t* tags() const { return static_cast<std::uint8_t*>(tags_.data()); }

  ZeroedPages slots_;  // mask_ + 1 of them
  ZeroedPages tags_;   // one per slot: 0 while the slot is empty, else a few bits of its token's hash
  std::size_t mask_ = 0;
  unsigned shift_ = 64;  // 64 - log2(slots)
  std::size_t size_ = 0;
  std::size_t max_len_ = 0;
  std::size_t rank_limit_ = 0;
  ZeroedPages bytes_;                      // all tokens' bytes, back to back
  std::vector<std::uint32_t> pair_ranks_;  // every two-byte key, looked up directly
};

}  // namespace quillmere::tokens
