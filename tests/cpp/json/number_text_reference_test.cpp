// The number texts against the standard library's conversions, where the
// standard library has them: the JSON form's texts (which checksums hash),
// the texts of messages, and the reader's floats must come out bit for bit
// and byte for byte the same on a large seeded sample.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

#include "../support/float_samples.hpp"
#include "json/number_text.hpp"
#include "json/reader.hpp"
#include "util/float_text.hpp"

namespace quillmere::json {
namespace {

#if defined(__cpp_lib_to_chars)

constexpr uint64_t kSeed = 20261227;
constexpr int kSamples = 400'000;

// The JSON form's number texts as they were made before: std::to_chars's
// shortest digits in scientific form, laid out.
template <class Float>
std::string reference_json_text(Float value, int min_positional, int max_positional) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::string out;
  char text[48];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  const char* p = text;
  const char* end = result.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  bool negative_exponent = p[1] == '-';
  int exponent = 0;
  for (const char* e = p + 2; e < end; ++e) exponent = exponent * 10 + (*e - '0');
  if (negative_exponent) exponent = -exponent;
  if (exponent < min_positional || exponent > max_positional) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
  } else if (exponent >= n - 1) {
    out.append(digits, n);
    out.append(static_cast<size_t>(exponent - n + 1), '0');
    out += ".0";
  } else if (exponent >= 0) {
    out.append(digits, exponent + 1);
    out += '.';
    out.append(digits + exponent + 1, n - exponent - 1);
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, n);
  }
  return out;
}

// Messages' texts as they were made before: the same digits, positional.
std::string reference_message_text(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, end);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  size_t e = text.find('e');
  int exponent = std::stoi(text.substr(e + 1));
  std::string digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  int point = exponent + 1;
  if (digits == "0") return out + "0";
  if (point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return out;
}

std::string reference_fixed_text(double value, int digits) {
  char text[512];
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  return error == std::errc() ? std::string(text, end) : "NaN";
}

// The reader's float: from_chars, an error above the range and a signed zero
// below it (from_chars reports both as out of range and leaves the value).
template <class Float>
std::optional<Float> reference_read(const std::string& text) {
  Float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc()) return value;
  double wide = std::strtod(text.c_str(), nullptr);  // gives inf or zero when beyond both ranges
  if (std::fabs(wide) > 1) return std::nullopt;
  return static_cast<Float>(std::copysign(0.0, text[0] == '-' ? -1.0 : 1.0));
}

template <class Float>
std::string json_text(Float value) {
  std::string out;
  if constexpr (std::is_same_v<Float, double>) {
    append_f64(out, value);
  } else {
    append_f32(out, value);
  }
  return out;
}

// Reads text as the reader does and gives its double, or nothing on error;
// `narrow` receives the nearest float to the text.
std::optional<double> read_text(const std::string& text, float& narrow) {
  Reader reader(text);
  Number number;
  if (!reader.read_number(number)) return std::nullopt;
  narrow = number.as_float();
  return number.as_double();
}

template <class Float>
bool same_bits(Float a, Float b) {
  return std::bit_cast<std::conditional_t<sizeof(Float) == 8, uint64_t, uint32_t>>(a) ==
         std::bit_cast<std::conditional_t<sizeof(Float) == 8, uint64_t, uint32_t>>(b);
}

TEST(NumberTextReference, JsonTextsOfDoublesAndFloatsAreTheStandardLibrarysDigitsLaidOut) {
  testing::FloatSamples<double> doubles(kSeed);
  testing::FloatSamples<float> floats(kSeed + 1);
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 10; ++i) {
    const double d = doubles.next();
    const float f = floats.next();
    const std::string d_text = json_text(d), f_text = json_text(f);
    if (d_text != reference_json_text(d, -5, 15)) ++failures, ADD_FAILURE() << d_text << " for " << std::bit_cast<uint64_t>(d);
    if (f_text != reference_json_text(f, -6, 12)) ++failures, ADD_FAILURE() << f_text << " for " << std::bit_cast<uint32_t>(f);
  }
}

TEST(NumberTextReference, MessageTextsAreTheStandardLibrarys) {
  testing::FloatSamples<double> doubles(kSeed + 2);
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 10; ++i) {
    const double d = doubles.next();
    if (shortest_float_text(d) != reference_message_text(d)) ++failures, ADD_FAILURE() << shortest_float_text(d);
    for (int digits : {0, 1, 3, 4}) {
      if (fixed_float_text(d, digits) != reference_fixed_text(d, digits))
        ++failures, ADD_FAILURE() << fixed_float_text(d, digits) << " for " << std::bit_cast<uint64_t>(d);
    }
  }
}

TEST(NumberTextReference, ReadFloatsAreTheStandardLibrarys) {
  testing::FloatSamples<double> double_texts(kSeed + 3);
  testing::FloatSamples<float> float_texts(kSeed + 4);
  testing::FloatSamples<double> doubles(kSeed + 5);
  int failures = 0;
  for (int i = 0; i < kSamples && failures < 10; ++i) {
    // Decimal texts near halfway points and beyond the range, and the JSON
    // form's own texts of doubles, which must read back as written.
    for (const std::string& text : {double_texts.next_text(), float_texts.next_text(), json_text(doubles.next())}) {
      float narrow = 0;
      const std::optional<double> wide = read_text(text, narrow);
      const std::optional<double> expected_wide = reference_read<double>(text);
      const std::optional<float> expected_narrow = reference_read<float>(text);
      if (wide.has_value() != expected_wide.has_value() || (wide && !same_bits(*wide, *expected_wide))) {
        ++failures, ADD_FAILURE() << "double of " << text;
      } else if (wide && (!expected_narrow || !same_bits(narrow, *expected_narrow))) {
        // Beyond the 32-bit range the reference gives no value: the reader's
        // float is then an infinity of the text's sign.
        if (expected_narrow || !std::isinf(narrow) || std::signbit(narrow) != (text[0] == '-'))
          ++failures, ADD_FAILURE() << "float of " << text;
      }
    }
  }
}

#else

TEST(NumberTextReference, NeedsTheStandardLibrarysFloatConversions) {
  GTEST_SKIP() << "this standard library has no floating-point from_chars/to_chars to compare with";
}

#endif

}  // namespace
}  // namespace quillmere::json
