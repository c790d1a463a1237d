// Numbers read from outputs against the standard library's from_chars, where
// the standard library has it, on a large seeded sample of decimal texts.
#include "drift/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "../support/float_samples.hpp"

namespace quillmere::drift {
namespace {

#if defined(__cpp_lib_to_chars)

// from_chars, with a text beyond the range read as an infinity above it and
// a zero below it (strtod tells which).
double reference_value(std::string_view text) {
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = std::fabs(std::strtod(std::string(text).c_str(), nullptr)) > 1 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

TEST(NumberTextReference, ReadNumbersAreTheStandardLibrarys) {
  testing::FloatSamples<double> samples(20261228);
  int failures = 0;
  for (int i = 0; i < 300'000 && failures < 10; ++i) {
    std::string text = samples.next_text();
    // The forms outputs have beyond JSON's: a plus sign, no digit before the point.
    if (i % 3 == 1 && text[0] != '-') text = "+" + text;
    if (i % 3 == 2 && text.rfind("0.", 0) == 0) text.erase(0, 1);
    const std::optional<double> value = read_number(text);
    if (!value || std::bit_cast<uint64_t>(*value) != std::bit_cast<uint64_t>(reference_value(text)))
      ++failures, ADD_FAILURE() << text;
  }
}

#else

TEST(NumberTextReference, NeedsTheStandardLibrarysFloatConversions) {
  GTEST_SKIP() << "this standard library has no floating-point from_chars to compare with";
}

#endif

}  // namespace
}  // namespace quillmere::drift
