// The two merge methods agree, including on the long runs that only the heap
// method can handle in reasonable time.
#include <random>
#include <string>

#include "test_support.hpp"
#include "tokens/bpe.hpp"
#include "tokens/encoding_registry.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UseShippedEncodings);

std::size_t by_scan(const RankTable& ranks, const std::string& s) {
  return bpe_count_by_scan(ranks, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}
std::size_t by_heap(const RankTable& ranks, const std::string& s) {
  return bpe_count_by_heap(ranks, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

TEST(Bpe, ScanAndHeapAgree) {
  // Small alphabets make many equal-rank pairs, where the leftmost-first
  // tie rule decides; the multi-byte one makes merges inside characters.
  const std::vector<std::vector<std::string>> alphabets = {
      {"a"}, {"a", "b"}, {"a", "b", " "}, {"e", "s", "t", "r"}, {"1", "2", "0"}, {"中", "文", "a"},
      {"\xe2", "\x80", "\x94", "\x99"}, {"ab", "ba", "aab"}};
  std::mt19937 gen(7);
  for (const char* name : {"cl100k_base", "o200k_base", "r50k_base"}) {
    auto encoding = encoding_by_name(name);
    ASSERT_TRUE(encoding.has_value()) << encoding.error();
    const RankTable& ranks = *(*encoding)->ranks;
    for (const auto& alphabet : alphabets) {
      for (int i = 0; i < 60; ++i) {
        std::string piece;
        const std::size_t length = 1 + gen() % 700;
        while (piece.size() < length) piece += alphabet[gen() % alphabet.size()];
        ASSERT_EQ(by_scan(ranks, piece), by_heap(ranks, piece)) << name << " " << excerpt(piece);
      }
    }
    for (const std::string piece : {"", "x", "hello", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
      EXPECT_EQ(by_scan(ranks, piece), by_heap(ranks, piece)) << name << " " << excerpt(piece);
  }
}

// A million identical letters is one piece; the count must agree with the
// quadratic method's on a prefix and come out proportional.
TEST(Bpe, MillionIdenticalLetters) {
  auto encoding = encoding_by_name("cl100k_base");
  ASSERT_TRUE(encoding.has_value()) << encoding.error();
  const RankTable& ranks = *(*encoding)->ranks;
  // cl100k_base has a token of eight a's, and 10,000 a's give 1,250 tokens
  // in the reference vectors.
  EXPECT_EQ(by_scan(ranks, std::string(8000, 'a')), 1000u);
  EXPECT_EQ((*encoding)->count(std::string(1000000, 'a')), 125000u);
}

}  // namespace
}  // namespace quillmere::tokens
