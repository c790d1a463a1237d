#include "util/time.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// 2025-01-02T03:04:05Z
constexpr int64_t kSample = 1735787045;

TEST(Time, Rfc3339WritesAFractionOnlyWhenThereIsOneIn3_6Or9Digits) {
  struct Case {
    uint32_t nanos;
    std::string_view text;
  };
  const Case cases[] = {
      {0, "2025-01-02T03:04:05Z"},
      {120'000'000, "2025-01-02T03:04:05.120Z"},
      {123'000'000, "2025-01-02T03:04:05.123Z"},
      {123'456'000, "2025-01-02T03:04:05.123456Z"},
      {1'000, "2025-01-02T03:04:05.000001Z"},
      {123'456'789, "2025-01-02T03:04:05.123456789Z"},
      {1, "2025-01-02T03:04:05.000000001Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_rfc3339({kSample, c.nanos}), c.text);
  EXPECT_EQ(format_rfc3339({0, 0}), "1970-01-01T00:00:00Z");
  EXPECT_EQ(format_rfc3339({-1, 0}), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_rfc3339({951782400, 0}), "2000-02-29T00:00:00Z");
}

TEST(Time, MillisFormCutsTheSubMillisecondPart) {
  EXPECT_EQ(format_millis({kSample, 0}), "2025-01-02 03:04:05.000");
  EXPECT_EQ(format_millis({kSample, 123'999'999}), "2025-01-02 03:04:05.123");
  EXPECT_EQ(format_millis({kSample, 999'999'999}), "2025-01-02 03:04:05.999");
}

TEST(Time, ParsesRfc3339AndConvertsOffsetsToUtc) {
  struct Case {
    std::string_view text;
    Timestamp expected;
  };
  const Case cases[] = {
      {"2025-01-02T03:04:05Z", {kSample, 0}},
      {"2025-01-02t03:04:05z", {kSample, 0}},
      {"2025-01-02 03:04:05Z", {kSample, 0}},
      {"2025-01-02T05:04:05+02:00", {kSample, 0}},
      {"2025-01-01T23:34:05-03:30", {kSample, 0}},
      {"2025-01-02T03:04:05.5Z", {kSample, 500'000'000}},
      {"2025-01-02T03:04:05.123456789Z", {kSample, 123'456'789}},
      {"2025-01-02T03:04:05.1234567891Z", {kSample, 123'456'789}},  // digits past 9 are dropped
      {"0000-01-01T00:00:00Z", {-62167219200, 0}},
      {"9999-12-31T23:59:59Z", {253402300799, 0}},
  };
  for (const Case& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_TRUE(t) << c.text << ": " << t.error();
    EXPECT_EQ(*t, c.expected) << c.text;
  }
}

TEST(Time, LeapSecondSurvivesParseAndFormat) {
  auto t = parse_rfc3339("2016-12-31T23:59:60.5Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->nanoseconds, 1'500'000'000u);
  EXPECT_EQ(format_rfc3339(*t), "2016-12-31T23:59:60.500Z");
  EXPECT_EQ(format_millis(*t), "2016-12-31 23:59:60.500");
  auto shifted = parse_rfc3339("2017-01-01T00:59:60+01:00");
  ASSERT_TRUE(shifted);
  EXPECT_EQ(format_rfc3339(*shifted), "2016-12-31T23:59:60Z");
}

TEST(Time, RefusesMalformedTextsWithTheParsersMessage) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"", "premature end of input"},
      {"2025-01-02", "premature end of input"},
      {"2025-01-02T03:04", "premature end of input"},
      {"2025-01-02T03:04:05", "premature end of input"},
      {"2025-01-02T03:04:05.", "premature end of input"},
      {"2025-01-02T03:04:05+02", "premature end of input"},
      {"2025-1-02T03:04:05Z", "input contains invalid characters"},
      {"2025-01-02X03:04:05Z", "input contains invalid characters"},
      {"2025-01-02T03:04:05.xZ", "input contains invalid characters"},
      {"2025-01-02T03:04:05+0200", "input contains invalid characters"},
      {"2025-01-02T03:04:05Z ", "trailing input"},
      {"2025-01-02T03:04:05ZZ", "trailing input"},
      {"2025-13-02T03:04:05Z", "input is out of range"},
      {"2025-02-29T03:04:05Z", "input is out of range"},
      {"2025-01-02T24:00:00Z", "input is out of range"},
      {"2025-01-02T03:04:61Z", "input is out of range"},
      {"2025-01-02T03:04:05+24:00", "input is out of range"},
      // UTC would fall before year 0000 or after 9999, which no RFC 3339 text can hold.
      {"0000-01-01T00:00:00+01:00", "input is out of range"},
      {"9999-12-31T23:59:59-00:01", "input is out of range"},
  };
  for (const Case& c : cases) {
    auto t = parse_rfc3339(c.text);
    ASSERT_FALSE(t) << c.text;
    EXPECT_EQ(t.error(), c.message) << c.text;
  }
}

TEST(Time, NowIsAfter2024AndAdvances) {
  Timestamp a = utc_now();
  Timestamp b = utc_now();
  EXPECT_GT(a.seconds, 1704067200);
  EXPECT_LT(a.nanoseconds, 1'000'000'000u);
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace quillmere
