// Counting a text goes through shortcuts (one-byte pieces, the hot pieces,
// the piece caches, batched lookups); each must give what merging every piece
// on its own gives. Seeded, so a failure repeats.
#include <random>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tokens/bpe.hpp"
#include "tokens/encoding_registry.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UseShippedEncodings);

// The plain way: split, then each piece is one token or merged by the scan.
template <SplitPattern P>
std::size_t count_piece_by_piece(const RankTable& ranks, const unsigned char* begin, const unsigned char* end) {
  Splitter splitter(begin, end);
  std::size_t tokens = 0;
  for (const unsigned char* start = begin; !splitter.done();) {
    const unsigned char* stop = splitter.next<P>();
    const auto len = static_cast<std::size_t>(stop - start);
    tokens += ranks.find(start, len) != kNoRank ? 1 : bpe_count_by_scan(ranks, start, len);
    start = stop;
  }
  return tokens;
}

std::size_t count_piece_by_piece(const Encoding& encoding, const std::vector<unsigned char>& text) {
  const unsigned char* begin = text.data();
  const unsigned char* end = begin + text.size();
  switch (encoding.pattern) {
    case SplitPattern::Gpt2: return count_piece_by_piece<SplitPattern::Gpt2>(*encoding.ranks, begin, end);
    case SplitPattern::Cl100k: return count_piece_by_piece<SplitPattern::Cl100k>(*encoding.ranks, begin, end);
    case SplitPattern::O200k: return count_piece_by_piece<SplitPattern::O200k>(*encoding.ranks, begin, end);
  }
  return 0;
}

// Texts of words that repeat (so the caches answer) among many that are new
// (so slots are shared and replaced), of every length around the caches'
// limits, in ASCII and not, with separators that make pieces of one and two
// bytes. No special tokens, which the plain way does not know.
std::vector<std::string> word_texts() {
  std::mt19937 gen(2024);
  const std::string letters = "etaoinshrdlucmfwypvbgkqjxzETAOINS";
  const std::vector<std::string> common = {"the", " the", " of", " and", "ing", " to", "tion", " is", "中文",
                                           " naïve", "'s", "'ll", "42", "1234567", "  ", "\n\n", "...", " --"};
  const std::vector<std::string> separators = {" ", " ", " ", "\n", ", ", ". ", "-", "/", "(", ")", "\t", "é", "'"};
  std::vector<std::string> words;
  for (int i = 0; i < 6000; ++i) {
    const std::size_t length = 1 + gen() % (i % 10 == 0 ? 40 : 12);
    std::string word;
    for (std::size_t k = 0; k < length; ++k) word += letters[gen() % letters.size()];
    words.push_back(std::move(word));
  }
  std::vector<std::string> texts;
  for (int t = 0; t < 400; ++t) {
    std::string text;
    const std::size_t pieces = gen() % 300;
    for (std::size_t k = 0; k < pieces; ++k) {
      text += gen() % 3 == 0 ? common[gen() % common.size()] : words[gen() % (t < 200 ? 400 : words.size())];
      text += separators[gen() % separators.size()];
    }
    text.resize(text.size() - gen() % std::min<std::size_t>(text.size() + 1, 9));  // end inside a word
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(CountPaths, ShortcutsAgreeWithMergingEachPiece) {
  std::vector<const Encoding*> encodings;
  for (const char* name : {"cl100k_base", "o200k_base", "r50k_base"}) {
    auto encoding = encoding_by_name(name);
    ASSERT_TRUE(encoding.has_value()) << encoding.error();
    encodings.push_back(*encoding);
  }
  const std::vector<std::string> texts = word_texts();
  // Twice over, the encodings taking turns on this thread, so that the second
  // pass finds the first one's pieces, under every table, in the caches.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& text : texts) {
      // A copy of exactly the text's size, so a read past its end is caught by sanitizers.
      const std::vector<unsigned char> exact(text.begin(), text.end());
      const std::string_view view(reinterpret_cast<const char*>(exact.data()), exact.size());
      for (const Encoding* encoding : encodings)
        ASSERT_EQ(encoding->count(view), count_piece_by_piece(*encoding, exact)) << encoding->name << " " << excerpt(text);
    }
  }
}

}  // namespace
}  // namespace quillmere::tokens
