#include "drift/levenshtein.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "drift/code_points.hpp"

namespace quillmere::drift {
namespace {

// The plain dynamic-programming table, one row at a time.
std::size_t reference_distance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

TEST(Levenshtein, KnownDistances) {
  const struct {
    std::string a, b;
    std::size_t distance;
  } cases[] = {
      {"", "", 0},           {"", "abc", 3},         {"kitten", "sitting", 3}, {"flaw", "lawn", 2},
      {"abc", "abc", 0},     {"héllo", "hello", 1},  {"日本語", "日本", 1},     {"😀a", "a😀", 2},
      {"ab", "ba", 2},       {"\xff", "\xfe", 1},    {"\xff", "\xc3\xbf", 1},   // a lone byte is not ÿ
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levenshtein_distance(code_points(c.a), code_points(c.b)), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(levenshtein_distance(code_points(c.b), code_points(c.a)), c.distance) << c.b << " / " << c.a;
  }
}

// Random texts over small alphabets (so that matches are frequent) of ASCII,
// two-byte, three-byte and four-byte characters, of lengths on both sides of
// each word boundary.
TEST(Levenshtein, MatchesTheReferenceOnRandomTexts) {
  const std::vector<std::u32string> alphabets = {
      U"ab", U"abcd", U"aé日😀", U"xyzéü", U"abcdefghijklmnopqrstuvwxyz", U"\u00e9\u00e8\u4e00\u4e01\U0001F600",
  };
  std::mt19937 random(20261227);
  const std::size_t lengths[] = {0, 1, 2, 5, 31, 63, 64, 65, 100, 127, 128, 129, 200, 300};
  auto random_text = [&](const std::u32string& alphabet, std::size_t length) {
    std::u32string text(length, U' ');
    for (char32_t& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  int compared = 0;
  for (const auto& alphabet : alphabets) {
    for (std::size_t la : lengths) {
      for (std::size_t lb : lengths) {
        const std::u32string a = random_text(alphabet, la);
        std::u32string b = random_text(alphabet, lb);
        ASSERT_EQ(levenshtein_distance(a, b), reference_distance(a, b)) << la << " x " << lb;
        // A near copy: a few random edits of `a`, where the affix trimming and
        // the long diagonal runs matter.
        b = a;
        for (int edit = 0; edit < 4 && !b.empty(); ++edit) {
          const std::size_t at = random() % b.size();
          switch (random() % 3) {
            case 0: b.erase(at, 1); break;
            case 1: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), alphabet[random() % alphabet.size()]); break;
            default: b[at] = alphabet[random() % alphabet.size()];
          }
        }
        ASSERT_EQ(levenshtein_distance(a, b), reference_distance(a, b)) << la << " edited";
        compared += 2;
      }
    }
  }
  EXPECT_GT(compared, 2000);
}

TEST(Levenshtein, ManyDistinctCharactersInOnePattern) {
  // More distinct non-ASCII characters than a small table would hold.
  std::u32string a, b;
  for (char32_t c = 0x4e00; c < 0x4e00 + 500; ++c) a.push_back(c);
  for (char32_t c = 0x4e00 + 250; c < 0x4e00 + 900; c += 2) b.push_back(c);
  EXPECT_EQ(levenshtein_distance(a, b), reference_distance(a, b));
}

}  // namespace
}  // namespace quillmere::drift
