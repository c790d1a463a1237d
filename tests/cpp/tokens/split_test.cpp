// The hand-written splitter against a regular-expression engine running the
// published patterns, on random text over characters of every class.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <random>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tokens/manifest.hpp"
#include "tokens/split.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;

// Piece end offsets, the way Python's re.finditer walks a pattern.
std::vector<std::size_t> regex_split(pcre2_code* code, const std::string& text) {
  std::vector<std::size_t> ends;
  pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::size_t offset = 0;
  while (offset < text.size()) {
    const int rc = pcre2_match(code, subject, text.size(), offset, PCRE2_NO_UTF_CHECK, match, nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
    EXPECT_EQ(ovector[0], offset) << "the pattern skipped text";
    EXPECT_GT(ovector[1], ovector[0]) << "empty piece";
    if (ovector[1] <= offset) break;
    ends.push_back(ovector[1]);
    offset = ovector[1];
  }
  pcre2_match_data_free(match);
  return ends;
}

template <SplitPattern P>
std::vector<std::size_t> splitter_split(const std::string& text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  Splitter splitter(begin, begin + text.size());
  std::vector<std::size_t> ends;
  while (!splitter.done()) ends.push_back(static_cast<std::size_t>(splitter.next<P>() - begin));
  return ends;
}

std::vector<std::string> random_texts() {
  // Every class the patterns tell apart, using only characters older than
  // the engine's Unicode tables.
  const std::vector<std::string> alphabet = {
      "a", "e", "l", "s", "t", "r", "v", "m", "d", "x", "A", "E", "L", "S", "T", "R", "V", "M", "D", "0", "5", "9",
      "'", "'", "'", " ", " ", " ", " ", "\t", "\n", "\r", "\v", ".", "!", "/", "/", "-", "(", "<", "|", ">", "\"",
      "ſ", "é", "É", "ǅ", "ǈ", "ʰ", "ª", "中", "あ", "\u0301", "\u0903", "\u20dd", "٣", "½", "Ⅻ", "\u00a0", "\u2028",
      "\u3000", "\u2003", "😀", "€", "\u200b", "ß", "Ω", "ω", "\xc2\xad", "\u16ee", "\u0e31", "\u0085"};
  std::mt19937 gen(12345);
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) {
    const std::size_t length = 1 + gen() % (i < 15000 ? 12 : 80);
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += alphabet[gen() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  // Runs of one kind, long enough that the splitter takes them eight bytes
  // at a time, ending at every offset within a word and on any character.
  const std::vector<std::string> kinds[] = {{"a", "z", "q"}, {"A", "Z", "M"}, {"0", "9"}, {".", "!", "~", "\x7f", "\x01"},
                                            {" ", "\t", "\n"}, {"é", "中", "ſ"}, {"É", "ǅ"}, {"\u0301", "\u00a0"}};
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (std::size_t r = 1 + gen() % 6; r > 0; --r) {
      const auto& kind = kinds[gen() % std::size(kinds)];
      for (std::size_t k = 1 + gen() % 20; k > 0; --k) text += kind[gen() % kind.size()];
    }
    texts.push_back(std::move(text));
  }
  // ASCII words after a space or not, with or without a capital, next to
  // what can end or extend them: letters beyond ASCII, marks, contractions,
  // numbers, other spaces and the end of the text.
  const std::vector<std::string> before = {"", "", " ", "  ", "\n", ".", "'", "\u00a0"};
  const std::vector<std::string> heads = {"", "", "A", "Z", "AB", "É", "ǅ", "ʰ"};
  const std::vector<std::string> bodies = {"a", "z", "q", "é", "ß", "中", "\u0301", "ª"};
  const std::vector<std::string> after = {"", "", "'s", "'LL", "'ſ", "'x", "É", "ǅ", "5", " ", "\n", "!", "\u0301"};
  const auto pick = [&gen](const std::vector<std::string>& from) { return from[gen() % from.size()]; };
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (std::size_t w = 1 + gen() % 4; w > 0; --w) {
      text += pick(before) + pick(heads);
      for (std::size_t k = gen() % 10; k > 0; --k) text += gen() % 4 ? std::string(1, "abcxyz"[gen() % 6]) : pick(bodies);
      text += pick(after);
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

class SplitAgainstRegex : public ::testing::TestWithParam<std::string> {};

TEST_P(SplitAgainstRegex, PiecesMatchThePublishedPattern) {
  auto specs = parse_manifest(read_file(kEncodingDir + "/encodings.txt"));
  ASSERT_TRUE(specs.has_value()) << specs.error();
  const EncodingSpec* spec = nullptr;
  for (const EncodingSpec& s : *specs)
    if (s.name == GetParam()) spec = &s;
  ASSERT_NE(spec, nullptr);
  const auto pattern = split_pattern_for(spec->pattern);
  ASSERT_TRUE(pattern.has_value()) << "the splitter does not implement " << spec->pattern;

  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(spec->pattern.data()), spec->pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &error_offset, nullptr);
  ASSERT_NE(code, nullptr) << "pattern error " << error << " at " << error_offset;
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);

  std::size_t mismatches = 0;
  for (const std::string& text : random_texts()) {
    std::vector<std::size_t> ours;
    switch (*pattern) {
      case SplitPattern::Gpt2: ours = splitter_split<SplitPattern::Gpt2>(text); break;
      case SplitPattern::Cl100k: ours = splitter_split<SplitPattern::Cl100k>(text); break;
      case SplitPattern::O200k: ours = splitter_split<SplitPattern::O200k>(text); break;
    }
    if (ours != regex_split(code, text) && ++mismatches <= 10) ADD_FAILURE() << "pieces differ for " << excerpt(text);
  }
  EXPECT_EQ(mismatches, 0u);
  pcre2_code_free(code);
}

INSTANTIATE_TEST_SUITE_P(Patterns, SplitAgainstRegex, ::testing::Values("r50k_base", "cl100k_base", "o200k_base"));

// The word-wide test of ASCII bytes agrees with the character classes for
// every byte at every position of the word.
TEST(Split, WordWideByteTestMatchesTheClasses) {
  const CharClassTable& table = char_class_table();
  const auto in = [&](unsigned byte, CharSets sets) {
    return byte < 0x80 && (sets_of(class_of(table, byte)) & sets) != 0;
  };
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned at = 0; at < 8; ++at) {
      const std::uint64_t word = 0x4141414141414141ull ^ (std::uint64_t{0x41 ^ byte} << (8 * at));  // 'A' elsewhere
      const auto bit = [&](std::uint64_t mask) { return ((mask >> (8 * at + 7)) & 1) != 0; };
      EXPECT_EQ(bit(ascii_bytes_in<kLetter>(word)), in(byte, kLetter)) << byte;
      EXPECT_EQ(bit(ascii_bytes_in<kUpperish>(word)), in(byte, kUpperish)) << byte;
      EXPECT_EQ(bit(ascii_bytes_in<kLowerish>(word)), in(byte, kLowerish)) << byte;
      EXPECT_EQ(bit(ascii_bytes_in<kNumber>(word)), in(byte, kNumber)) << byte;
      EXPECT_EQ(bit(ascii_bytes_in<kOther>(word)), in(byte, kOther)) << byte;
    }
  }
}

// Bytes that are not UTF-8 each stand alone as an Other character: the split
// still tiles the text and never reads past its end.
TEST(Split, InvalidUtf8TilesTheText) {
  const std::vector<std::string> texts = {"\xff", "a\xff b", "\xc3", "ab\xe4\xb8", "\xed\xa0\x80x", "\xc0\xaf",
                                          "\xf4\x90\x80\x80", "  \x80\x80\n", "'\xc5", "1\xe2\x82"};
  for (const std::string& text : texts) {
    // A copy of exactly the text's size, so a read past the end is caught by sanitizers.
    std::vector<unsigned char> exact(text.begin(), text.end());
    for (int pattern = 0; pattern < 3; ++pattern) {
      Splitter splitter(exact.data(), exact.data() + exact.size());
      const unsigned char* last = exact.data();
      while (!splitter.done()) {
        const unsigned char* end = pattern == 0   ? splitter.next<SplitPattern::Gpt2>()
                                   : pattern == 1 ? splitter.next<SplitPattern::Cl100k>()
                                                  : splitter.next<SplitPattern::O200k>();
        ASSERT_GT(end, last) << excerpt(text);
        ASSERT_LE(end, exact.data() + exact.size()) << excerpt(text);
        last = end;
      }
      EXPECT_EQ(last, exact.data() + exact.size());
    }
  }
}

}  // namespace
}  // namespace quillmere::tokens
