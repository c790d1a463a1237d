#include "util/float_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillmere {
namespace {

TEST(FloatText, ShortestIsPositionalWithoutAFractionForWholeValues) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},          {0.25, "0.25"},     {-2.5, "-2.5"},      {0.0, "0"},
      {-0.0, "-0"},        {1e21, "1000000000000000000000"},        {1e-7, "0.0000001"},
      {123456.789, "123456.789"}, {0.1 + 0.2, "0.30000000000000004"}, {100.0, "100"},
      {std::numeric_limits<double>::infinity(), "inf"}, {std::nan(""), "NaN"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(shortest_float_text(value), text) << value;
}

TEST(FloatText, FixedHasTheGivenDigits) {
  EXPECT_EQ(fixed_float_text(0.5, 2), "0.50");
  EXPECT_EQ(fixed_float_text(2.0 / 3.0, 4), "0.6667");
  EXPECT_EQ(fixed_float_text(12.0, 0), "12");
  EXPECT_EQ(fixed_float_text(-1.005, 1), "-1.0");
}

}  // namespace
}  // namespace quillmere
