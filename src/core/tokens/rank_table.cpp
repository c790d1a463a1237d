#include "tokens/rank_table.hpp"

#include <atomic>
#include <bit>
#include <new>

namespace quillmere::tokens {

namespace {

constexpr signed char kBase64[256] = {
#define X -1
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, 62, X, X, X, 63, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, X, X, X, X, X, X,
    X, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, X, X, X, X, X,
    X, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
#undef X
};

// Standard padded base64 from in[0, len) into out; returns the number of
// bytes written, or -1 if malformed. out has room for len / 4 * 3 bytes.
long decode_base64(const char* in, std::size_t len, char* out) {
  if (len == 0 || len % 4 != 0) return -1;
  const auto value = [](char c) { return kBase64[static_cast<unsigned char>(c)]; };
  std::size_t pad = in[len - 1] == '=' ? (in[len - 2] == '=' ? 2 : 1) : 0;
  char* o = out;
  for (std::size_t i = 0; i < len; i += 4) {
    const bool last = i + 4 == len;
    const int a = value(in[i]), b = value(in[i + 1]);
    const int c = last && pad == 2 ? 0 : value(in[i + 2]);
    const int d = last && pad >= 1 ? 0 : value(in[i + 3]);
    if ((a | b | c | d) < 0) return -1;
    const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
    *o++ = static_cast<char>(n >> 16);
    *o++ = static_cast<char>((n >> 8) & 0xFF);
    *o++ = static_cast<char>(n & 0xFF);
  }
  return static_cast<long>(o - out) - static_cast<long>(pad);
}

}  // namespace

Result<RankTable, std::string> RankTable::parse(std::string_view text) {
  // One pass to size the table: the published files have one token per line.
  std::size_t lines = 0;
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
       ++p)
    ++lines;
  if (!text.empty() && text.back() != '\n') ++lines;

  static std::atomic<std::uint32_t> last_id{0};
  RankTable table;
  table.id_ = ++last_id;
  const std::size_t slot_count = std::bit_ceil(std::max<std::size_t>(lines * 2, 16));
  table.slots_ = ZeroedPages(slot_count * sizeof(Slot));
  table.tags_ = ZeroedPages(slot_count);
  table.bytes_ = ZeroedPages(text.size() / 4 * 3 + 3);  // more than all tokens' bytes
  if (!table.slots_.data() || !table.tags_.data() || !table.bytes_.data()) return fail("not enough memory for the rank table");
  table.mask_ = slot_count - 1;
  table.shift_ = 64 - static_cast<unsigned>(std::countr_zero(slot_count));
  table.pair_ranks_.assign(1 << 16, kNoRank);

  // Inserting touches one random slot per token, a likely cache miss. So
  // each line's slot is prefetched when the line is read and the entry goes
  // in kAhead lines later, by which time the slot has arrived.
  constexpr std::size_t kAhead = 32;
  struct Pending {
    Probe probe;
    Slot entry;
  };
  Pending ring[kAhead];
  std::size_t used = 0;  // bytes of bytes_ filled
  std::size_t line_number = 0;
  const auto insert_from_ring = [&](std::size_t line) {
    const Pending& p = ring[line % kAhead];
    return table.insert(p.probe, p.entry);
  };

  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    ++line_number;
    const auto bad = [&] {
      return fail("line " + std::to_string(line_number) + " is not a \"base64 rank\" entry");
    };
    const char* space = p;
    while (space < end && *space != ' ' && *space != '\n') ++space;
    if (space == end || *space != ' ') return bad();
    std::uint64_t rank = 0;
    const char* newline = space + 1;
    for (; newline < end && *newline != '\n'; ++newline) {
      if (*newline < '0' || *newline > '9' || newline - space > 10) return bad();
      rank = rank * 10 + static_cast<unsigned>(*newline - '0');
    }
    if (newline == space + 1 || rank >= kNoRank) return bad();
    const long len = decode_base64(p, static_cast<std::size_t>(space - p), table.bytes() + used);
    if (len <= 0) return bad();
    if (len > 255 || used + static_cast<std::size_t>(len) >= (std::size_t{1} << 24))
      return fail("line " + std::to_string(line_number) + " holds a token longer than this table supports");
    p = newline + 1;

    const auto* bytes = reinterpret_cast<const unsigned char*>(table.bytes() + used);
    const auto n = static_cast<std::size_t>(len);
    const std::uint64_t head = load_head(bytes, n);
    const std::uint64_t tail = n > 8 ? load8(bytes + n - 8) : 0;
    const Probe probe = table.probe_of(head, hash_of(head, tail, n));
    __builtin_prefetch(&table.tags()[probe.slot], 1);
    __builtin_prefetch(&table.slots()[probe.slot], 1);
    if (line_number > kAhead && !insert_from_ring(line_number - kAhead))
      return fail("line " + std::to_string(line_number - kAhead) + " repeats a token");
    ring[line_number % kAhead] = {probe, Slot{head, static_cast<std::uint32_t>(rank), static_cast<std::uint32_t>(used << 8 | n)}};
    used += n;
    table.max_len_ = std::max(table.max_len_, n);
    table.rank_limit_ = std::max<std::size_t>(table.rank_limit_, rank + 1);
  }
  for (std::size_t line = line_number > kAhead ? line_number - kAhead + 1 : 1; line <= line_number; ++line)
    if (!insert_from_ring(line)) return fail("line " + std::to_string(line) + " repeats a token");
  return table;
}

bool RankTable::insert(const Probe& probe, const Slot& entry) {
  const std::size_t len = entry.where & 0xFF;
  const char* token = bytes() + (entry.where >> 8);
  std::size_t i = probe.slot;
  for (; tags()[i] != 0; i = (i + 1) & mask_) {
    const Slot& other = slots()[i];
    if (tags()[i] == probe.tag && other.head == entry.head && (other.where & 0xFF) == len &&
        std::memcmp(bytes() + (other.where >> 8), token, len) == 0)
      return false;
  }
  slots()[i] = entry;
  tags()[i] = probe.tag;
  if (len == 2)
    pair_ranks_[(std::size_t{static_cast<unsigned char>(token[0])} << 8) | static_cast<unsigned char>(token[1])] =
        entry.rank;
  ++size_;
  return true;
}

}  // namespace quillmere::tokens
