#include "sanitizer/case_mapping.hpp"

#include <gtest/gtest.h>

namespace quillmere::sanitizer {
namespace {

struct CaseExample {
  const char* text;
  const char* upper;
  const char* lower;
};

class CaseMapping : public testing::TestWithParam<CaseExample> {};

TEST_P(CaseMapping, FollowsTheFullUnicodeRules) {
  EXPECT_EQ(to_upper(GetParam().text), GetParam().upper);
  EXPECT_EQ(to_lower(GetParam().text), GetParam().lower);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaseMapping,
    testing::Values(CaseExample{"", "", ""},
                    CaseExample{"Ticket_2", "TICKET_2", "ticket_2"},
                    CaseExample{"straße", "STRASSE", "straße"},  // one letter becomes two
                    CaseExample{"ǅ", "Ǆ", "ǆ"},                  // title-case digraph
                    CaseExample{"ŉ", "ʼN", "ŉ"},                 // expansion outside the Latin-1 range
                    CaseExample{"İ", "İ", "i̇"},                 // lower-cases to i and a combining dot
                    CaseExample{"ĀāĂ", "ĀĀĂ", "āāă"},            // alternating upper/lower pairs
                    CaseExample{"𐐀𐐨", "𐐀𐐀", "𐐨𐐨"},              // outside the basic plane
                    // Capital sigma: final form only at the end of a cased word.
                    CaseExample{"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},
                    CaseExample{"ΟΔΟΣ.", "ΟΔΟΣ.", "οδος."},
                    CaseExample{"ΣΑ", "ΣΑ", "σα"},
                    CaseExample{"Σ", "Σ", "σ"},
                    CaseExample{"ΑΣ'Α", "ΑΣ'Α", "ασ'α"}));  // the apostrophe is skipped

}  // namespace
}  // namespace quillmere::sanitizer
