#include "json/key_order.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillmere::json {
namespace {

// Written texts list keys in this order, and checksums hash those texts: it
// must be exactly std::string's order, for every pair of keys.
TEST(KeyOrder, IsTheOrderOfStdStringForEveryPair) {
  std::vector<std::string> keys = {"", "a", "ab", "abc", "field_1", "field_10", "field_2", "field_",
                                   std::string("a\0", 2), std::string("a\0b", 3), "\x7f", "\x80", "\xff",
                                   "\xc3\xa9t\xc3\xa9", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGG\xff", "ABCDEFGHIJKLMNOP",
                                   "ABCDEFGHIJKLMNOQ", "ABCDEFGHIJKLMNOPQ", std::string(8, '\0'), std::string(9, '\0')};
  // And keys that share long prefixes and differ in any byte, some high.
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    std::string key(rng() % 20, 'k');
    if (!key.empty()) key[rng() % key.size()] = static_cast<char>(rng() % 256);
    keys.push_back(key);
  }
  const KeyOrder less;
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      ASSERT_EQ(less(a, b), a < b) << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
  }
}

}  // namespace
}  // namespace quillmere::json
