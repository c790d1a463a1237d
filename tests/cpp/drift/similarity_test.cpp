#include "drift/similarity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drift/code_points.hpp"
#include "drift/number_text.hpp"

namespace quillmere::drift {
namespace {

TEST(NumberText, ReadsWholeFloatTextsOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"100", 100.0},        {"-5", -5.0},          {"+2.5", 2.5},       {"1e3", 1000.0},    {"1E-2", 0.01},
      {"1.", 1.0},           {".5", 0.5},           {"0.0", 0.0},        {"inf", inf},       {"-Infinity", -inf},
      {"INF", inf},          {"1e400", inf},        {"-1e400", -inf},    {"1e-400", 0.0},    {"0.0000e999999999999999999", 0.0},
      {"", std::nullopt},    {".", std::nullopt},   {"1e", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"0x10", std::nullopt}, {"1_000", std::nullopt}, {"--1", std::nullopt}, {"infinit", std::nullopt},
      {"e5", std::nullopt},  {"1.2.3", std::nullopt}, {"+", std::nullopt}, {"nanx", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_number(c.text), c.value) << c.text;
  }
  EXPECT_TRUE(std::isnan(*read_number("NaN")));
  EXPECT_TRUE(std::isnan(*read_number("-nan")));
  EXPECT_EQ(*read_number("123456789012345678901234567890e-300"), 123456789012345678901234567890e-300);
}

TEST(CodePoints, DecodesUtf8AndKeepsStrayBytesApart) {
  EXPECT_EQ(code_points("aé日😀"), U"aé日😀");
  EXPECT_EQ(code_points("\xff\xfe"), (std::u32string{0x1100FF, 0x1100FE}));
  EXPECT_EQ(code_points("\xc3"), std::u32string{0x1100C3});          // truncated
  EXPECT_EQ(code_points("\xc0\xaf"), (std::u32string{0x1100C0, 0x1100AF}));  // overlong
  EXPECT_EQ(code_points("\xed\xa0\x80").size(), 3u);                 // a surrogate is not a character
}

TEST(OutputSimilarity, Values) {
  const struct {
    const char* a;
    const char* b;
    double similarity;
  } cases[] = {
      {"same", "same", 1.0},     {"", "", 1.0},          {"abc", "", 0.0},
      {"100", "90", 1.0 - 10.0 / 95.0},                  {"0", "0.0", 1.0},
      {"-5", "5", 0.0},          {"1e3", "1000", 1.0},   {"-0", "0", 1.0},
      {"10", "abc", 0.0},        {"kitten", "sitting", 1.0 - 3.0 / 7.0},
      {"héllo", "hello", 0.8},   {"日本語", "日本", 1.0 - 1.0 / 3.0},
      {"inf", "1", 0.0},         {"nan", "NaN", 0.0},    {"inf", "-inf", 0.0},
      // equal numbers, infinities of one sign included
      {"inf", "Infinity", 1.0},  {"1e400", "1e401", 1.0}, {"-INF", "-1e400", 1.0},
      {"1e308", "1.5e308", 0.6},  // a mean beyond the largest float must not make them equal
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(output_similarity(c.a, c.b), c.similarity) << c.a << " / " << c.b;
    EXPECT_EQ(output_similarity(c.a, c.b), output_similarity(c.b, c.a)) << c.a << " / " << c.b;
  }
  EXPECT_EQ(output_similarity("100", "90"), 1.0 - 10.0 / ((100.0 + 90.0) * 0.5));
}

}  // namespace
}  // namespace quillmere::drift
