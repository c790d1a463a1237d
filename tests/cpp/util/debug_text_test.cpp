#include "util/debug_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "util/debug_escapes.hpp"
#include "util/utf8_decode.hpp"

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

// One character of each kind that the Unicode database sets apart, by code point.
TEST(DebugText, EscapesWhatTheUnicodeDatabaseCallsNotPrintableOrCombining) {
  const std::pair<char32_t, const char*> cases[] = {
      {0x00A0, "\\u{a0}"},    {0x2003, "\\u{2003}"},   {0x3000, "\\u{3000}"},  {0x1680, "\\u{1680}"},
      {0x205F, "\\u{205f}"},  {0x2028, "\\u{2028}"},   {0x2029, "\\u{2029}"},  // separators
      {0x0085, "\\u{85}"},    {0x007F, "\\u{7f}"},                             // controls
      {0x061C, "\\u{61c}"},   {0x0600, "\\u{600}"},    {0x180E, "\\u{180e}"},  {0x200D, "\\u{200d}"},
      {0xFEFF, "\\u{feff}"},                                                   // format
      {0xE000, "\\u{e000}"},  {0x10FFFD, "\\u{10fffd}"},                       // private use
      {0x0378, "\\u{378}"},   {0x10FFFF, "\\u{10ffff}"},                       // unassigned
      {0x0E31, "\\u{e31}"},   {0x094D, "\\u{94d}"},    {0x09BE, "\\u{9be}"},   {0xFF9E, "\\u{ff9e}"},
      {0x20DD, "\\u{20dd}"},  {0xE0100, "\\u{e0100}"},                         // grapheme extenders
      {0x0020, " "},          {0x0903, "\xe0\xa4\x83"},  // a spacing mark that does not extend
      {0x00E9, "\xc3\xa9"},   {0x10D50, "\xf0\x90\xb5\x90"},  // a letter new in Unicode 16
      {0x1F600, "\xf0\x9f\x98\x80"},
  };
  for (const auto& [cp, shown] : cases) {
    std::string text;
    append_utf8_char(text, cp);
    EXPECT_EQ(debug_quoted(text), std::string(1, '"').append(shown).append(1, '"')) << "U+" << std::hex << uint32_t(cp);
  }
}

// Every scalar value against the generated runs, walked in order: the lookup
// and the escape agree with the table everywhere, not only where tested above.
TEST(DebugText, EveryCodePointFollowsTheGeneratedRuns) {
  std::size_t run = 0;
  for (uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // not encodable in UTF-8
    if (cp == '"' || cp == '\\' || cp == '\t' || cp == '\r' || cp == '\n' || cp == 0) continue;  // above
    while (run < kDebugEscapeRunCount && kDebugEscapeRuns[run].last < cp) ++run;
    const bool escaped = run < kDebugEscapeRunCount && kDebugEscapeRuns[run].first <= cp;
    std::string text;
    append_utf8_char(text, cp);
    std::string expected = text;
    if (escaped) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", cp);
      expected = buffer;
    }
    ASSERT_EQ(debug_quoted(text), std::string(1, '"').append(expected).append(1, '"')) << "U+" << std::hex << cp;
  }
}

TEST(DebugText, ListsQuoteEachTextBetweenBrackets) {
  std::string out;
  append_debug_quoted_list(out, {});
  append_debug_quoted_list(out, {"read", "a\"b"});
  EXPECT_EQ(out, "[][\"read\", \"a\\\"b\"]");
}

}  // namespace
}  // namespace quillmere
