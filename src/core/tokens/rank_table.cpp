#include "tokens/rank_table.hpp"

#include <bit>
#include <charconv>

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

// Standard padded base64; appends the decoded bytes to out. False if malformed.
bool decode_base64(std::string_view in, std::string& out) {
  if (in.empty() || in.size() % 4 != 0) return false;
  std::size_t pad = 0;
  if (in.back() == '=') pad = in[in.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const bool padded = last && k >= 4 - static_cast<int>(pad);
      v[k] = padded ? 0 : kBase64[static_cast<unsigned char>(in[i + k])];
      if (v[k] < 0) return false;
    }
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(n >> 16));
    if (!last || pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (!last || pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return true;
}

}  // namespace

Result<RankTable, std::string> RankTable::parse(std::string_view text) {
  // One pass to size the table: the published files have one token per line.
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  if (!text.empty() && text.back() != '\n') ++lines;

  RankTable table;
  table.slots_.assign(std::bit_ceil(std::max<std::size_t>(lines * 2, 16)), Slot{0, kNoRank, 0});
  table.mask_ = table.slots_.size() - 1;
  table.bytes_.reserve(text.size() * 3 / 4);
  table.pair_ranks_.assign(1 << 16, kNoRank);

  std::size_t line_number = 0;
  std::string token;
  for (std::size_t pos = 0; pos < text.size();) {
    ++line_number;
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    const auto bad = [&] {
      return fail("line " + std::to_string(line_number) + " is not a \"base64 rank\" entry");
    };
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return bad();
    std::uint32_t rank = 0;
    const char* rank_end = line.data() + line.size();
    auto [ptr, ec] = std::from_chars(line.data() + space + 1, rank_end, rank);
    if (ec != std::errc{} || ptr != rank_end || rank == kNoRank || space + 1 == line.size()) return bad();
    token.clear();
    if (!decode_base64(line.substr(0, space), token)) return bad();
    if (token.size() > 255 || table.bytes_.size() + token.size() >= (std::size_t{1} << 24))
      return fail("line " + std::to_string(line_number) + " holds a token longer than this table supports");
    if (!table.insert(token, rank))
      return fail("line " + std::to_string(line_number) + " repeats a token");
  }
  return table;
}

bool RankTable::insert(std::string_view token, std::uint32_t rank) {
  const auto* p = reinterpret_cast<const unsigned char*>(token.data());
  const std::size_t len = token.size();
  if (find(p, len) != kNoRank) return false;
  const std::uint64_t head = load_head(p, len);
  const std::uint64_t tail = len > 8 ? load8(p + len - 8) : 0;
  std::size_t i = hash(head, tail, len) & mask_;
  while (slots_[i].rank != kNoRank) i = (i + 1) & mask_;
  slots_[i] = Slot{head, rank, static_cast<std::uint32_t>(bytes_.size() << 8 | len)};
  bytes_.append(token);
  if (len == 2) pair_ranks_[(std::size_t{p[0]} << 8) | p[1]] = rank;
  max_len_ = std::max(max_len_, len);
  ++size_;
  return true;
}

}  // namespace quillmere::tokens

