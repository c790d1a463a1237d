#include "json/reader.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "json/writer.hpp"

namespace quillmere::json {
namespace {

TEST(Reader, NumbersAreUnsignedSignedOrFloat) {
  struct Case {
    std::string_view text;
    Value expected;
  };
  const Case cases[] = {
      {"0", Value(uint64_t{0})},
      {"18446744073709551615", Value(uint64_t{18446744073709551615ull})},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-1", Value(int64_t{-1})},
      {"-9223372036854775808", Value(int64_t{-9223372036854775807 - 1})},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"2.0", Value(2.0)},
      {"1e2", Value(100.0)},
      {"1E+2", Value(100.0)},
      {"-2.5e-3", Value(-0.0025)},
      {"1e-400", Value(0.0)},
      {"0.1", Value(0.1)},
      // Correctly rounded: the halfway case between two doubles goes to even.
      {"9007199254740993", Value(uint64_t{9007199254740993ull})},
      {"9007199254740993.0", Value(9007199254740992.0)},
      {"2.2250738585072011e-308", Value(2.2250738585072011e-308)},
  };
  for (const Case& c : cases) {
    auto value = parse_value(c.text);
    ASSERT_TRUE(value) << c.text << ": " << value.error().display();
    EXPECT_EQ(*value, c.expected) << c.text;
  }
  auto minus_zero = parse_value("-0");
  ASSERT_TRUE(minus_zero && minus_zero->is_f64());
  EXPECT_TRUE(std::signbit(minus_zero->as_f64()));
}

TEST(Reader, StringsDecodeEscapesAndSurrogatePairs) {
  auto value = parse_value("\"\\ud83d\\ude00 \\u00e9\\n\\/\\\\\\\"\\b\\f\\r\\t\"");
  ASSERT_TRUE(value) << value.error().display();
  EXPECT_EQ(value->as_string(), "\xf0\x9f\x98\x80 \xc3\xa9\n/\\\"\b\f\r\t");
}

TEST(Reader, ObjectKeepsTheLastOfARepeatedKeyAndSortsKeys) {
  auto value = parse_value(" { \"b\" : 1 ,\n\"a\":[ ],\t\"b\":2 }\r\n");
  ASSERT_TRUE(value) << value.error().display();
  EXPECT_EQ(to_text(*value), "{\"a\":[],\"b\":2}");
}

TEST(Reader, ErrorsCarryMessageLineAndByteColumn) {
  struct Case {
    std::string_view text;
    std::string_view display;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 7"},
      {"[\"\\uDFAA\"]", "lone trailing surrogate in hex escape at line 1 column 8"},
      {"\"\\ud800\\udbff\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"[\n\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 3 column 0"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"[true, fals]", "expected ident at line 1 column 12"},
      {"[] x", "trailing characters at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"[\"ok\",\n  \"\xc3\"]", "invalid unicode code point at line 2 column 5"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},  // an encoded surrogate
      {"\"\xc0\xaf\"", "invalid unicode code point at line 1 column 4"},      // an overlong form
  };
  for (const Case& c : cases) {
    auto value = parse_value(c.text);
    ASSERT_FALSE(value) << c.text;
    EXPECT_EQ(value.error().display(), c.display) << c.text;
  }
}

TEST(Reader, NestingBudgetReads127LevelsAndRefusesThe128th) {
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(parse_value(nested(127)));
  auto refused = parse_value(nested(128));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "recursion limit exceeded at line 1 column 128");
  // Leaving a level gives it back: siblings do not add up.
  std::string wide = "[" + nested(126) + "," + nested(126) + "]";
  EXPECT_TRUE(parse_value(wide));
}

}  // namespace
}  // namespace quillmere::json
