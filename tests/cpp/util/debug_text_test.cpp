#include "util/debug_text.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(DebugText, EscapesQuotesControlsAndMarksAndKeepsPrintableText) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("x\0y", 3), "\"x\\0y\""},
      {"\x07", "\"\\u{7}\""},
      {"e\xcc\x81", "\"e\\u{301}\""},          // combining acute accent
      {"caf\xc3\xa9 \xe4\xbd\xa0 \xf0\x9f\x99\x82", "\"caf\xc3\xa9 \xe4\xbd\xa0 \xf0\x9f\x99\x82\""},
      {"\xff" "a\xc3", "\"\\u{ff}a\\u{c3}\""},  // bytes that are not UTF-8 are never copied raw
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(debug_quoted(text), quoted);
}

TEST(DebugText, ListsQuoteEachTextBetweenBrackets) {
  std::string out;
  append_debug_quoted_list(out, {});
  append_debug_quoted_list(out, {"read", "a\"b"});
  EXPECT_EQ(out, "[][\"read\", \"a\\\"b\"]");
}

}  // namespace
}  // namespace quillmere
