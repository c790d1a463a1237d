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
#include <cstdint>
#include <optional>
#include <string_view>

#include "tokens/char_classes.hpp"

namespace quillmere::tokens {

enum class SplitPattern { Gpt2, Cl100k, O200k };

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
    CharClass cls;
    std::uint32_t len;
  };

  // Reads the character at p; past the end it reads as a Newline of length 0,
  // which no run and no optional prefix accepts.
  Char at(const unsigned char* p) const {
    if (p >= end_) return {CharClass::Newline, 0};
    if (*p < 0x80) return {ascii_class(*p), 1};
    const DecodedChar d = decode_utf8(p, end_);
    return {class_of(table_, d.cp), d.len};
  }
  static CharClass ascii_class(unsigned char b) {
    static constexpr auto kTable = [] {
      struct T { CharClass c[128]; } t{};
      for (int i = 0; i < 128; ++i) {
        CharClass c = CharClass::Other;
        if (i >= 'A' && i <= 'Z') c = CharClass::Upper;
        else if (i >= 'a' && i <= 'z') c = CharClass::Lower;
        else if (i >= '0' && i <= '9') c = CharClass::Number;
        else if (i == '\n' || i == '\r') c = CharClass::Newline;
        else if (i == ' ' || (i >= '\t' && i <= '\r')) c = CharClass::Space;
        t.c[i] = c;
      }
      return t;
    }();
    return kTable.c[b];
  }

  template <class Pred>
  const unsigned char* run(const unsigned char* p, Pred pred) const {
    for (;;) {
      const Char c = at(p);
      if (c.len == 0 || !pred(c.cls)) return p;
      p += c.len;
    }
  }
  // Up to three \p{N}, starting at a number.
  const unsigned char* numbers_upto3(const unsigned char* p) const {
    for (int i = 0; i < 3; ++i) {
      const Char c = at(p);
      if (c.cls != CharClass::Number) break;
      p += c.len;
    }
    return p;
  }
  const unsigned char* ascii_run(const unsigned char* p, bool slash_too) const {
    while (p < end_ && (*p == '\r' || *p == '\n' || (slash_too && *p == '/'))) ++p;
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
    const unsigned char* last_newline_end = nullptr;
    const unsigned char* last_start = p;
    int count = 0;
    for (;;) {
      const Char c = at(p);
      if (c.len == 0 || !is_space(c.cls)) break;
      last_start = p;
      p += c.len;
      ++count;
      if (c.cls == CharClass::Newline) last_newline_end = p;
    }
    if (with_newline_rule && last_newline_end) return last_newline_end;
    if (p >= end_ || count == 1) return p;
    return last_start;
  }

  const unsigned char* gpt2_piece(const unsigned char* p) const {
    if (const std::uint32_t n = contraction(p, false)) return p + n;
    const Char c0 = at(p);
    const unsigned char* q = p;
    CharClass cls = c0.cls;
    if (*p == ' ') {
      const Char c1 = at(p + 1);
      if (c1.len != 0 && !is_space(c1.cls)) {
        q = p + 1;
        cls = c1.cls;
      }
    }
    if (is_letter(cls)) return run(q, is_letter);
    if (cls == CharClass::Number) return run(q, [](CharClass c) { return c == CharClass::Number; });
    if (is_other(cls)) return run(q, is_other);
    return spaces(p, false);
  }

  static bool letter_prefix_ok(CharClass c) {  // [^\r\n\p{L}\p{N}]
    return c == CharClass::Other || c == CharClass::Mark || c == CharClass::Space;
  }

  const unsigned char* cl100k_piece(const unsigned char* p) const {
    if (const std::uint32_t n = contraction(p, true)) return p + n;
    const Char c0 = at(p);
    if (is_letter(c0.cls)) return run(p, is_letter);
    if (letter_prefix_ok(c0.cls) && is_letter(at(p + c0.len).cls)) return run(p + c0.len, is_letter);
    if (c0.cls == CharClass::Number) return numbers_upto3(p);
    if (*p == ' ' && is_other(at(p + 1).cls)) return ascii_run(run(p + 1, is_other), false);
    if (is_other(c0.cls)) return ascii_run(run(p, is_other), false);
    return spaces(p, true);
  }

  static bool is_upperish(CharClass c) {  // [\p{Lu}\p{Lt}\p{Lm}\p{Lo}\p{M}]
    return c == CharClass::Upper || c == CharClass::OtherLetter || c == CharClass::Mark;
  }
  static bool is_lowerish(CharClass c) {  // [\p{Ll}\p{Lm}\p{Lo}\p{M}]
    return c == CharClass::Lower || c == CharClass::OtherLetter || c == CharClass::Mark;
  }
  const unsigned char* with_contraction(const unsigned char* p) const { return p + contraction(p, true); }

  // [upperish]*[lowerish]+ at p, or nullptr. The greedy upperish run gives
  // back characters until a lowerish one can start: the first character after
  // the run, else the last lowerish character inside it.
  const unsigned char* o200k_lower_word(const unsigned char* p) const {
    const unsigned char* last_lowerish_inside = nullptr;
    for (;;) {
      const Char c = at(p);
      if (c.len == 0 || !is_upperish(c.cls)) break;
      if (is_lowerish(c.cls)) last_lowerish_inside = p;
      p += c.len;
    }
    const unsigned char* start = p;
    if (!is_lowerish(at(p).cls)) {
      if (!last_lowerish_inside) return nullptr;
      start = last_lowerish_inside;
    }
    return with_contraction(run(start, is_lowerish));
  }
  // [upperish]+[lowerish]* at p, or nullptr.
  const unsigned char* o200k_upper_word(const unsigned char* p) const {
    const unsigned char* q = run(p, is_upperish);
    if (q == p) return nullptr;
    return with_contraction(run(q, is_lowerish));
  }

  const unsigned char* o200k_piece(const unsigned char* p) const {
    const Char c0 = at(p);
    const bool prefix = letter_prefix_ok(c0.cls) && p + c0.len < end_;
    const bool wordish = is_letter(c0.cls) || c0.cls == CharClass::Mark;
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
    if (c0.cls == CharClass::Number) return numbers_upto3(p);
    if (*p == ' ' && is_other(at(p + 1).cls)) return ascii_run(run(p + 1, is_other), true);
    if (is_other(c0.cls)) return ascii_run(run(p, is_other), true);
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
