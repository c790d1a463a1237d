#include "json/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmere::json {
namespace {

std::string f64_text(double v) {
  std::string out;
  append_f64(out, v);
  return out;
}

std::string f32_text(float v) {
  std::string out;
  append_f32(out, v);
  return out;
}

TEST(NumberText, Float64) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.5, "0.5"},
      {0.00001, "0.00001"},
      {1e-6, "1e-6"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {123456.789, "123456.789"},
      {1.7976931348623157e+308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {250.0, "250.0"},
      {12.34, "12.34"},
      {0.001234, "0.001234"},
      {1.5e-7, "1.5e-7"},
      {2.5e20, "2.5e+20"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9007199254740993.0, "9007199254740992.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(f64_text(c.value), c.text) << c.text;
}

TEST(NumberText, Float32UsesItsOwnShortestDigitsAndRange) {
  struct Case {
    float value;
    std::string_view text;
  };
  const Case cases[] = {
      {0.000001f, "0.000001"},
      {1e-7f, "1e-7"},
      {1e13f, "1e+13"},
      {1e12f, "1000000000000.0"},
      {24.0f, "24.0"},
      {0.1f, "0.1"},  // not the 0.10000000149011612 of its 64-bit widening
      {-0.0f, "-0.0"},
      {3.4028235e38f, "3.4028235e+38"},
  };
  for (const Case& c : cases) EXPECT_EQ(f32_text(c.value), c.text) << c.text;
}

TEST(NumberText, NonFiniteFloatsAreNull) {
  EXPECT_EQ(f64_text(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(f64_text(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(f32_text(std::numeric_limits<float>::infinity()), "null");
}

TEST(NumberText, Integers) {
  std::string out;
  append_u64(out, 18446744073709551615ull);
  out += ' ';
  append_i64(out, std::numeric_limits<int64_t>::min());
  out += ' ';
  append_i64(out, -5);
  EXPECT_EQ(out, "18446744073709551615 -9223372036854775808 -5");
}

}  // namespace
}  // namespace quillmere::json
