// The merge methods agree, including on the long runs that only the heap and
// bucket methods can handle in reasonable time.
#include <algorithm>
#include <numeric>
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
std::size_t by_buckets(const RankTable& ranks, const std::string& s) {
  return bpe_count_by_buckets(ranks, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::string encode_base64(const std::string& in) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    std::uint32_t n = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) n |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) n |= static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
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
        const std::size_t expected = by_scan(ranks, piece);
        ASSERT_EQ(expected, by_heap(ranks, piece)) << name << " " << excerpt(piece);
        ASSERT_EQ(expected, by_buckets(ranks, piece)) << name << " " << excerpt(piece);
      }
    }
    for (const std::string piece : {"", "x", "hello", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
      EXPECT_EQ(by_scan(ranks, piece), by_heap(ranks, piece)) << name << " " << excerpt(piece);
      EXPECT_EQ(by_scan(ranks, piece), by_buckets(ranks, piece)) << name << " " << excerpt(piece);
    }
  }
}

// In the published tables a merge seldom makes a pair of a lower rank than
// its own; in a table of random ranks it happens all the time, which drives
// the bucket method's suspended runs. Seeded, so a failure repeats.
TEST(Bpe, MethodsAgreeOnRandomTables) {
  std::mt19937 gen(11);
  for (int table_round = 0; table_round < 40; ++table_round) {
    // Tokens: a random share of all strings of 2 to 4 letters over a small
    // alphabet, in a random rank order.
    const std::string alphabet = std::string("abcd").substr(0, 2 + table_round % 3);
    std::vector<std::string> tokens;
    std::vector<std::string> layer = {""};
    for (int length = 1; length <= 4; ++length) {
      std::vector<std::string> longer;
      for (const std::string& prefix : layer)
        for (char c : alphabet) longer.push_back(prefix + c);
      layer = longer;
      if (length >= 2)
        for (const std::string& t : layer)
          if (gen() % 3 != 0) tokens.push_back(t);
    }
    std::vector<std::uint32_t> order(tokens.size());
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), gen);
    std::string text;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      text += encode_base64(tokens[i]) + " " + std::to_string(order[i] * (1 + table_round % 2)) + "\n";
    auto table = RankTable::parse(text);
    ASSERT_TRUE(table.has_value()) << table.error();
    for (int i = 0; i < 50; ++i) {
      std::string piece;
      const std::size_t length = 1 + gen() % (i % 10 == 0 ? 3000 : 200);
      while (piece.size() < length) piece += alphabet[gen() % alphabet.size()];
      const std::size_t expected = by_scan(*table, piece);
      ASSERT_EQ(expected, by_heap(*table, piece)) << table_round << " " << excerpt(piece);
      ASSERT_EQ(expected, by_buckets(*table, piece)) << table_round << " " << excerpt(piece);
    }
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
  EXPECT_EQ(by_buckets(ranks, std::string(1000000, 'a')), 125000u);
  EXPECT_EQ(by_heap(ranks, std::string(1000000, 'a')), 125000u);
}

}  // namespace
}  // namespace quillmere::tokens
