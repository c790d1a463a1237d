#pragma once
// Splits text into the pieces that byte-pair merging works on, exactly as the
// encodings' published split patterns do (leftmost-first alternation with
// greedy, backtracking quantifiers), without a regular-expression engine:
//
//   Gpt2 (r50k, p50k):
//     's|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+
//   Cl100k:
//     (?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}
//     | ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+
//   O200k:
//     [^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]*[\p{Ll}\p{Lm}\p{Lo}\p{M}]+(?i:'s|...|'d)?
//     |[^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]+[\p{Ll}\p{Lm}\p{Lo}\p{M}]*(?i:'s|...|'d)?
//     |\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n/]*|\s*[\r\n]+|\s+(?!\S)|\s+
//
// Every alternative set above matches at least one character wherever it is
// tried, so a piece is never empty and the pieces tile the text.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "tokens/char_classes.hpp"

namespace quillmere::tokens {

enum class SplitPattern { Gpt2, Cl100k, O200k };

// The character sets the patterns test, one bit each, so that every test is
// a mask. The end of the text has none of them.
using CharSets = std::uint8_t;
inline constexpr CharSets kLetter = 1;      // \p{L}
inline constexpr CharSets kNumber = 2;      // \p{N}
inline constexpr CharSets kSpace = 4;       // \s
inline constexpr CharSets kNewline = 8;     // [\r\n]
inline constexpr CharSets kUpperish = 16;   // [\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]
inline constexpr CharSets kLowerish = 32;   // [\p{Ll}\p{Lm}\p{Lo}\p{M}]
inline constexpr CharSets kOther = 64;      // [^\s\p{L}\p{N}]
inline constexpr CharSets kPrefix = 128;    // [^\r\n\p{L}\p{N}], the optional first character of a word

constexpr CharSets sets_of(CharClass c) {
  switch (c) {
    case CharClass::Upper: return kLetter | kUpperish;
    case CharClass::Lower: return kLetter | kLowerish;
    case CharClass::OtherLetter: return kLetter | kUpperish | kLowerish;
    case CharClass::Mark: return kUpperish | kLowerish | kOther | kPrefix;
    case CharClass::Number: return kNumber;
    case CharClass::Space: return kSpace | kPrefix;
    case CharClass::Newline: return kSpace | kNewline;
    case CharClass::Other: break;
  }
  return kOther | kPrefix;
}

// Of eight bytes in a word (the first in the lowest byte), those that are
// ASCII characters in the sets S, as the high bit of each such byte; S is one
// of the sets that a run of characters is made of. Word-wide arithmetic: no
// byte carries into the next, as every byte is taken below 0x80 first.
template <CharSets S>
constexpr std::uint64_t ascii_bytes_in(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = kOnes * 0x80;
  const std::uint64_t low = word & ~kHigh;
  // High bit set where lo <= byte <= hi.
  const auto within = [low](unsigned lo, unsigned hi) {
    return (low + kOnes * (0x80 - lo)) & ~(low + kOnes * (0x7F - hi));
  };
  // The same on the bytes with bit 5 set, which takes A-Z onto a-z.
  const auto within_folded = [word](unsigned lo, unsigned hi) {
    const std::uint64_t folded = (word & ~kHigh) | kOnes * 0x20;
    return (folded + kOnes * (0x80 - lo)) & ~(folded + kOnes * (0x7F - hi));
  };
  std::uint64_t in = 0;
  if constexpr (S == kLetter) in = within_folded('a', 'z');  // only A-Z fold into a-z
  else if constexpr (S == kUpperish) in = within('A', 'Z');
  else if constexpr (S == kLowerish) in = within('a', 'z');
  else if constexpr (S == kNumber) in = within('0', '9');
  else if constexpr (S == kOther)
    in = ~(within_folded('a', 'z') | within('0', '9') | within('\t', '\r') | within(' ', ' '));
  else static_assert(S == kLetter, "no word-wide test for these sets");
  return in & ~word & kHigh;
}

class Splitter {
 public:
  Splitter(const unsigned char* begin, const unsigned char* end)
      : table_(char_class_table()), end_(end), pos_(begin) {}

  bool done() const { return pos_ >= end_; }

  // Returns the end of the next piece and moves past it. Call only when !done().
  template <SplitPattern P>
  const unsigned char* next() {
    if constexpr (P == SplitPattern::Gpt2) pos_ = gpt2_piece(pos_);
    else if constexpr (P == SplitPattern::Cl100k) pos_ = cl100k_piece(pos_);
    else pos_ = o200k_piece(pos_);
    return pos_;
  }

 private:
  struct Char {
    CharSets sets;
    std::uint32_t len;  // 0 at the end of the text
  };

  // By byte: the sets of an ASCII character; none for the bytes of longer
  // UTF-8 sequences, which need decoding.
  static constexpr auto kAsciiSets = [] {
    struct Table { CharSets sets[256]; } t{};
    for (int i = 0; i < 128; ++i) {
      CharClass c = CharClass::Other;
      if (i >= 'A' && i <= 'Z') c = CharClass::Upper;
      else if (i >= 'a' && i <= 'z') c = CharClass::Lower;
      else if (i >= '0' && i <= '9') c = CharClass::Number;
      else if (i == '\n' || i == '\r') c = CharClass::Newline;
      else if (i == ' ' || (i >= '\t' && i <= '\r')) c = CharClass::Space;
      t.sets[i] = sets_of(c);
    }
    return t;
  }();
  static constexpr CharSets kClassSets[8] = {
      sets_of(CharClass::Other), sets_of(CharClass::Upper),  sets_of(CharClass::Lower), sets_of(CharClass::OtherLetter),
      sets_of(CharClass::Mark),  sets_of(CharClass::Number), sets_of(CharClass::Space), sets_of(CharClass::Newline)};

  [[gnu::always_inline]] Char at(const unsigned char* p) const {
    if (p >= end_) return {0, 0};
    if (*p < 0x80) return {kAsciiSets.sets[*p], 1};
    const DecodedChar d = decode_utf8(p, end_);
    return {kClassSets[static_cast<int>(class_of(table_, d.cp))], d.len};
  }

  // The end of the run of characters in any of the sets S, from p. ASCII is
  // tested eight bytes at a time: a run then ends without a mispredicted
  // branch for each of its bytes.
  template <CharSets S>
  const unsigned char* run(const unsigned char* p) const {
    for (;;) {
      if constexpr (std::endian::native == std::endian::little) {
        for (; end_ - p >= 8 && *p < 0x80; p += 8) {  // (not at a longer character: CJK text would pay for nothing)
          std::uint64_t word;
          std::memcpy(&word, p, 8);
          if (const std::uint64_t stops = ~ascii_bytes_in<S>(word) & 0x8080808080808080ull) {
            p += std::countr_zero(stops) / 8;
            if (*p < 0x80) return p;  // an ASCII stop is not in S: the word's test is exact for ASCII
            break;
          }
        }
      }
      while (p < end_ && (kAsciiSets.sets[*p] & S)) ++p;
      if (p >= end_ || *p < 0x80) return p;
      const Char c = at(p);
      if (!(c.sets & S)) return p;
      p += c.len;
    }
  }
  // Up to three \p{N}, starting at a number.
  const unsigned char* numbers_upto3(const unsigned char* p) const {
    for (int i = 0; i < 3; ++i) {
      const Char c = at(p);
      if (!(c.sets & kNumber)) break;
      p += c.len;
    }
    return p;
  }
  // [\r\n]* (with_slash: [\r\n/]*).
  const unsigned char* newlines(const unsigned char* p, bool with_slash) const {
    while (p < end_ && (*p == '\r' || *p == '\n' || (with_slash && *p == '/'))) ++p;
    return p;
  }

  // Length of 's|'t|'re|'ve|'m|'ll|'d at p, or 0. Case-insensitive matching
  // follows Unicode simple case folding, under which only U+017F (long s)
  // joins the ASCII letters involved.
  std::uint32_t contraction(const unsigned char* p, bool ignore_case) const {
    if (end_ - p < 2 || p[0] != '\'') return 0;
    const auto eq = [ignore_case](unsigned char c, char lower) {
      return c == lower || (ignore_case && c == lower - 'a' + 'A');
    };
    const unsigned char c1 = p[1];
    if (eq(c1, 's') || eq(c1, 't') || eq(c1, 'm') || eq(c1, 'd')) return 2;
    if (end_ - p >= 3) {
      if (ignore_case && c1 == 0xC5 && p[2] == 0xBF) return 3;
      if ((eq(c1, 'r') || eq(c1, 'v')) && eq(p[2], 'e')) return 3;
      if (eq(c1, 'l') && eq(p[2], 'l')) return 3;
    }
    return 0;
  }

  // The white-space alternatives, at a white-space character.
  //   \s*[\r\n]+ (when with_newline_rule): up to the last \r or \n of the run;
  //   \s+(?!\S): the run, less its last character unless the run ends the text;
  //   \s+: the single character left.
  const unsigned char* spaces(const unsigned char* p, bool with_newline_rule) const {
    const unsigned char* const first = p;
    const unsigned char* last_newline_end = nullptr;
    const unsigned char* last_start = p;
    for (;;) {
      const Char c = at(p);
      if (!(c.sets & kSpace)) break;
      last_start = p;
      p += c.len;
      if (c.sets & kNewline) last_newline_end = p;
    }
    if (with_newline_rule && last_newline_end) return last_newline_end;
    if (p >= end_ || last_start == first) return p;  // at the end, or a single character
    return last_start;
  }

  const unsigned char* gpt2_piece(const unsigned char* p) const {
    if (const std::uint32_t n = contraction(p, false)) return p + n;
    const unsigned char* q = p;
    CharSets sets = at(p).sets;
    if (*p == ' ') {  // " ?" before a letter, number or other run
      const CharSets next = at(p + 1).sets;
      if (next & (kLetter | kNumber | kOther)) {
        q = p + 1;
        sets = next;
      }
    }
    if (sets & kLetter) return run<kLetter>(q);
    if (sets & kNumber) return run<kNumber>(q);
    if (sets & kOther) return run<kOther>(q);
    return spaces(p, false);
  }

  // The set of the ASCII character at p, or none at the end of the text and
  // at a longer character.
  CharSets ascii_sets_at(const unsigned char* p) const { return p < end_ ? kAsciiSets.sets[*p] : 0; }

  const unsigned char* cl100k_piece(const unsigned char* p) const {
    // Most pieces are words of ASCII letters, or such words after a space:
    // no other alternative can match there first.
    if (ascii_sets_at(p) & kLetter) return run<kLetter>(p);
    if (*p == ' ' && (ascii_sets_at(p + 1) & kLetter)) return run<kLetter>(p + 1);
    if (const std::uint32_t n = contraction(p, true)) return p + n;
    const Char c0 = at(p);
    if (c0.sets & kLetter) return run<kLetter>(p);
    if ((c0.sets & kPrefix) && (at(p + c0.len).sets & kLetter)) return run<kLetter>(p + c0.len);
    if (c0.sets & kNumber) return numbers_upto3(p);
    if (*p == ' ' && (at(p + 1).sets & kOther)) return newlines(run<kOther>(p + 1), false);
    if (c0.sets & kOther) return newlines(run<kOther>(p), false);
    return spaces(p, true);
  }

  const unsigned char* with_contraction(const unsigned char* p) const { return p + contraction(p, true); }

  // [upperish]*[lowerish]+ at p, or nullptr. The greedy upperish run gives
  // back characters until a lowerish one can start: the first character after
  // the run, else the last lowerish character inside it.
  const unsigned char* o200k_lower_word(const unsigned char* p) const {
    const unsigned char* last_lowerish_inside = nullptr;
    for (;;) {
      const Char c = at(p);
      if (!(c.sets & kUpperish)) break;
      if (c.sets & kLowerish) last_lowerish_inside = p;
      p += c.len;
    }
    const unsigned char* start = p;
    if (!(at(p).sets & kLowerish)) {
      if (!last_lowerish_inside) return nullptr;
      start = last_lowerish_inside;
    }
    return with_contraction(run<kLowerish>(start));
  }
  // [upperish]+[lowerish]* at p, or nullptr.
  const unsigned char* o200k_upper_word(const unsigned char* p) const {
    const unsigned char* q = run<kUpperish>(p);
    if (q == p) return nullptr;
    return with_contraction(run<kLowerish>(q));
  }

  const unsigned char* o200k_piece(const unsigned char* p) const {
    // Most pieces are ASCII words: " "? [A-Z]? [a-z]..., where the first
    // alternative's runs can only end as the general path below ends them.
    {
      const unsigned char* q = p + (*p == ' ');
      q += (ascii_sets_at(q) & kUpperish) != 0;
      if (ascii_sets_at(q) & kLowerish) return with_contraction(run<kLowerish>(q));
    }
    const Char c0 = at(p);
    const bool prefix = (c0.sets & kPrefix) && p + c0.len < end_;
    const bool wordish = c0.sets & (kUpperish | kLowerish);
    if (prefix || wordish) {
      if (prefix)
        if (const unsigned char* e = o200k_lower_word(p + c0.len)) return e;
      if (wordish)
        if (const unsigned char* e = o200k_lower_word(p)) return e;
      if (prefix)
        if (const unsigned char* e = o200k_upper_word(p + c0.len)) return e;
      if (wordish)
        if (const unsigned char* e = o200k_upper_word(p)) return e;
    }
    if (c0.sets & kNumber) return numbers_upto3(p);
    if (*p == ' ' && (at(p + 1).sets & kOther)) return newlines(run<kOther>(p + 1), true);
    if (c0.sets & kOther) return newlines(run<kOther>(p), true);
    return spaces(p, true);
  }

  const CharClassTable& table_;
  const unsigned char* end_;
  const unsigned char* pos_;
};

}  // namespace quillmere::tokens

namespace quillmere::tokens {

// The published pattern texts that Splitter implements, as the encodings'
// data files name them.
inline constexpr std::string_view kGpt2PatternText =
    R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)";
inline constexpr std::string_view kCl100kPatternText =
    R"((?i:'s|'t|'re|'ve|'m|'ll|'d)|[^\r\n\p{L}\p{N}]?\p{L}+|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n]*|\s*[\r\n]+|\s+(?!\S)|\s+)";
inline constexpr std::string_view kO200kPatternText =
    R"([^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]*[\p{Ll}\p{Lm}\p{Lo}\p{M}]+(?i:'s|'t|'re|'ve|'m|'ll|'d)?|[^\r\n\p{L}\p{N}]?[\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]+[\p{Ll}\p{Lm}\p{Lo}\p{M}]*(?i:'s|'t|'re|'ve|'m|'ll|'d)?|\p{N}{1,3}| ?[^\s\p{L}\p{N}]+[\r\n/]*|\s*[\r\n]+|\s+(?!\S)|\s+)";

inline std::optional<SplitPattern> split_pattern_for(std::string_view pattern_text) {
  if (pattern_text == kGpt2PatternText) return SplitPattern::Gpt2;
  if (pattern_text == kCl100kPatternText) return SplitPattern::Cl100k;
  if (pattern_text == kO200kPatternText) return SplitPattern::O200k;
  return std::nullopt;
}

}  // namespace quillmere::tokens
