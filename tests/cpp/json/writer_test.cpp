#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quillmere::json {
namespace {

TEST(Writer, StringEscapesOnlyQuoteBackslashAndControls) {
  std::string out;
  append_string(out, std::string_view("\n\t\"\\\x01\xc3\xa9/\x7f\b\f\r\x1f\0x", 15));
  EXPECT_EQ(out, "\"\\n\\t\\\"\\\\\\u0001\xc3\xa9/\x7f\\b\\f\\r\\u001f\\u0000x\"");
}

TEST(Writer, LongStringsWithEscapesAtEveryPlace) {
  // The eight-byte scan must not miss an escape in any lane.
  for (size_t at = 0; at < 24; ++at) {
    std::string text(24, 'a');
    text[at] = '"';
    std::string out;
    append_string(out, text);
    std::string expected = "\"" + std::string(at, 'a') + "\\\"" + std::string(23 - at, 'a') + "\"";
    EXPECT_EQ(out, expected) << at;
  }
}

TEST(Writer, NestingLevelsCountNoBracketInsideAString) {
  // Brackets and escaped quotes inside strings, placed before, on and after
  // the edges of the sixteen-byte runs in which string contents are skipped.
  for (size_t pad = 0; pad < 40; ++pad) {
    SCOPED_TRACE(pad);
    const std::string filler(pad, 'x');
    Value value(Array{Value(filler + "[[{\\\"]]"), Value(Object{{filler + "\\", Value(Array{Value(filler + "}")})}})});
    const std::string text = to_text(value);
    EXPECT_EQ(nesting_levels(text), 3) << text;
    // The bound counts every bracket, quoted ones too.
    EXPECT_EQ(count_opening_brackets(text), 6u) << text;
  }
  EXPECT_EQ(nesting_levels("[[],[[[]]],{}]"), 4);
  EXPECT_EQ(nesting_levels("\"[\\\\\""), 0);
  EXPECT_EQ(count_opening_brackets(std::string(1000, '[') + std::string(1000, ']')), 1000u);
}

TEST(Writer, TextsLongerThanOnePieceKeepEveryByte) {
  // Long texts are escaped in pieces of 4096 bytes; escapes and multi-byte
  // characters at and across the seams must come out whole.
  std::string text(9000, 'a');
  text[4095] = '"';
  text[4096] = '\n';
  text.replace(8191, 2, "\xc3\xa9");
  std::string expected = text;
  expected.replace(4095, 2, "\\\"\\n");
  std::string out;
  append_string(out, text);
  EXPECT_EQ(out, "\"" + expected + "\"");
}

TEST(Writer, ObjectsComeOutInAscendingKeyBytes) {
  Object object;
  object.emplace("b", 1);
  object.emplace("a", Array{Value(true), Value(nullptr), Value(2.5)});
  object.emplace("ab", "x");
  object.emplace("", uint64_t{7});
  object.emplace("\xc3\xa9", -3);
  object.emplace("z", Object{{"y", false}, {"x", 0.0}});
  EXPECT_EQ(to_text(object), "{\"\":7,\"a\":[true,null,2.5],\"ab\":\"x\",\"b\":1,\"z\":{\"x\":0.0,\"y\":false},\"\xc3\xa9\":-3}");
}

TEST(Writer, NonFiniteFloatInsideAValueIsNull) {
  EXPECT_EQ(to_text(Array{Value(std::numeric_limits<double>::quiet_NaN())}), "[null]");
}

}  // namespace
}  // namespace quillmere::json
