// The lookup table built at first use against the generated runs it comes from.
#include <gtest/gtest.h>

#include "tokens/char_classes.hpp"

namespace quillmere::tokens {
namespace {

TEST(CharClasses, TableAgreesWithTheRunsEverywhere) {
  const CharClassTable& table = char_class_table();
  std::size_t run = 0;
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    while (run + 1 < kCharClassRunCount && kCharClassRuns[run + 1].start <= cp) ++run;
    ASSERT_EQ(class_of(table, cp), kCharClassRuns[run].cls) << "U+" << std::hex << cp;
  }
}

TEST(CharClasses, KnownCharacters) {
  const CharClassTable& table = char_class_table();
  const std::pair<std::uint32_t, CharClass> known[] = {
      {'A', CharClass::Upper},        {'z', CharClass::Lower},          {'7', CharClass::Number},
      {'\n', CharClass::Newline},     {'\r', CharClass::Newline},       {'\t', CharClass::Space},
      {' ', CharClass::Space},        {0x85, CharClass::Space},         {0xA0, CharClass::Space},
      {0x3000, CharClass::Space},     {0x200B, CharClass::Other},       {0x180E, CharClass::Other},
      {0x01C5, CharClass::Upper},     {0x02B0, CharClass::OtherLetter}, {0x4E2D, CharClass::OtherLetter},
      {0x0301, CharClass::Mark},      {0x0903, CharClass::Mark},        {0x00BD, CharClass::Number},
      {0x2160, CharClass::Number},    {0x1F600, CharClass::Other},      {0xFFFD, CharClass::Other},
      {0x10FFFF, CharClass::Other},   {0x10D50, CharClass::Upper},  // Garay, new in Unicode 16
  };
  for (const auto& [cp, cls] : known) EXPECT_EQ(class_of(table, cp), cls) << "U+" << std::hex << cp;
}

}  // namespace
}  // namespace quillmere::tokens
