#include "sanitizer/sanitizer.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmere::sanitizer {
namespace {

using Kind = PiiType::Kind;

}  // namespace

// Readable failure output.
void PrintTo(const PiiType& type, std::ostream* os) { *os << type.debug_name(); }
void PrintTo(const PiiMatch& m, std::ostream* os) { *os << m.pii_type.debug_name() << " " << m.start << ".." << m.end; }
void PrintTo(const Redaction& r, std::ostream* os) {
  *os << r.pii_type.debug_name() << " " << r.start_position << ".." << r.end_position << " (" << r.original_length << ")";
}
void PrintTo(const JsonRedaction& r, std::ostream* os) {
  *os << r.path << " " << r.pii_type.debug_name() << " (" << r.original_length << ")";
}

namespace {

struct RedactCase {
  const char* text;
  const char* sanitized;
  std::vector<Redaction> redactions;
};

class BuiltinRedaction : public testing::TestWithParam<RedactCase> {};

TEST_P(BuiltinRedaction, ReplacesTheChosenHits) {
  const RedactCase& c = GetParam();
  SanitizationResult result = Sanitizer().sanitize(c.text).value();
  EXPECT_EQ(result.sanitized, c.sanitized);
  EXPECT_EQ(result.redactions, c.redactions);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BuiltinRedaction,
    testing::Values(
        RedactCase{"", "", {}},
        RedactCase{"nothing to see", "nothing to see", {}},
        RedactCase{"SSN 123-45-6789", "SSN [REDACTED_SSN]", {{Kind::Ssn, 4, 18, 11}}},
        // Card, nine-digit SSN and ten-digit phone all start at 0: the longest wins.
        RedactCase{"4111111111111111", "[REDACTED_CREDIT_CARD]", {{Kind::CreditCard, 0, 22, 16}}},
        RedactCase{"Call 555-123-4567 now", "Call [REDACTED_PHONE] now", {{Kind::Phone, 5, 21, 12}}},
        RedactCase{"987654321012", "[REDACTED_PHONE]12", {{Kind::Phone, 0, 16, 10}}},
        // Offsets are bytes: 'é' takes two.
        RedactCase{"é 123-45-6789", "é [REDACTED_SSN]", {{Kind::Ssn, 3, 17, 11}}},
        // Unicode digits and spaces count for \d and \s (Arabic-Indic digits, no-break space).
        RedactCase{"\u0661\u0662\u0663\u00a045\u00a06789", "[REDACTED_SSN]", {{Kind::Ssn, 0, 14, 16}}},
        RedactCase{"mail bob.smith@example.org", "mail [REDACTED_EMAIL]", {{Kind::Email, 5, 21, 21}}},
        RedactCase{"host 192.168.0.1 up", "host [REDACTED_IP] up", {{Kind::IpAddress, 5, 18, 11}}},
        RedactCase{"key sk-abcdefghijklmnopqrst end", "key [REDACTED_API_KEY] end", {{Kind::ApiKey, 4, 22, 23}}},
        RedactCase{"t xoxb-123456789012345678", "t [REDACTED_API_KEY]", {{Kind::ApiKey, 2, 20, 23}}},
        RedactCase{"a 123-45-6789 b 123-45-6789", "a [REDACTED_SSN] b [REDACTED_SSN]",
                   {{Kind::Ssn, 2, 16, 11}, {Kind::Ssn, 16, 30, 11}}},
        // \b is Unicode's word boundary: other numbers (², ①) are no word
        // characters, a connector (U+FF3F) and a combining mark are.
        RedactCase{"4111111111111111²", "[REDACTED_CREDIT_CARD]²", {{Kind::CreditCard, 0, 22, 16}}},
        RedactCase{"john@example.com²", "[REDACTED_EMAIL]²", {{Kind::Email, 0, 16, 16}}},
        RedactCase{"IP 10.0.0.1²", "IP [REDACTED_IP]²", {{Kind::IpAddress, 3, 16, 8}}},
        RedactCase{"key sk-abcdefghijklmnopqrst①", "key [REDACTED_API_KEY]①", {{Kind::ApiKey, 4, 22, 23}}},
        RedactCase{"IP 10.0.0.1＿", "IP 10.0.0.1＿", {}},
        RedactCase{"mail a@b.ió", "mail a@b.ió", {}},
        // \s is Unicode's white space, which U+180E no longer is.
        RedactCase{"123᠎45᠎6789", "123᠎45᠎6789", {}}));

TEST(Sanitizer, AnalysisCountsEveryRawHit) {
  PiiAnalysis analysis = Sanitizer().analyze_pii("4111111111111111").value();
  EXPECT_EQ(analysis.total_matches, 3u);
  EXPECT_EQ(analysis.unique_types, 3u);
  EXPECT_TRUE(analysis.has_pii);
  EXPECT_EQ(analysis.type_counts.at(PiiType(Kind::CreditCard)), 1u);
  EXPECT_FALSE(Sanitizer().analyze_pii("plain").value().has_pii);
}

TEST(Sanitizer, FindMatchesIsStableByStart) {
  std::vector<PiiMatch> hits = Sanitizer().find_matches("x 4111111111111111").value();
  ASSERT_EQ(hits.size(), 3u);
  // All start at 2 and keep the order of collection: SSN, card, phone.
  EXPECT_EQ(hits[0], (PiiMatch{Kind::Ssn, 2, 11}));
  EXPECT_EQ(hits[1], (PiiMatch{Kind::CreditCard, 2, 18}));
  EXPECT_EQ(hits[2], (PiiMatch{Kind::Phone, 2, 12}));
}

TEST(Sanitizer, SwitchedOffFindsNothing) {
  Sanitizer s;
  s.set_enabled(false);
  EXPECT_EQ(s.sanitize("SSN 123-45-6789").value().sanitized, "SSN 123-45-6789");
  EXPECT_FALSE(s.contains_pii("SSN 123-45-6789").value());
  EXPECT_FALSE(s.analyze_pii("SSN 123-45-6789").value().has_pii);
  json::Value value(json::Array{json::Value("123-45-6789")});
  SanitizationJsonResult json_result = s.sanitize_json(value).value();
  EXPECT_EQ(json_result.sanitized, value);
  EXPECT_TRUE(json_result.redactions.empty());
  s.set_enabled(true);
  EXPECT_TRUE(s.contains_pii("SSN 123-45-6789").value());
}

TEST(Sanitizer, DisabledHasNoDetectorsEvenWhenSwitchedOn) {
  Sanitizer s = Sanitizer::disabled();
  s.set_enabled(true);
  EXPECT_FALSE(s.contains_pii("SSN 123-45-6789").value());
  ASSERT_TRUE(s.add_pattern("ticket", R"(T-\d{6})"));
  EXPECT_EQ(s.sanitize("T-123456").value().sanitized, "[REDACTED_TICKET]");
}

TEST(Sanitizer, CustomPatternsAreAddedReplacedAndRemoved) {
  Sanitizer s;
  ASSERT_TRUE(s.add_pattern("ticket", R"(T-\d{6})"));
  EXPECT_EQ(s.sanitize("T-123456").value().sanitized, "[REDACTED_TICKET]");
  ASSERT_TRUE(s.add_pattern("ticket", R"(Q-\d{2})"));
  EXPECT_EQ(s.sanitize("T-123456 Q-12").value().sanitized, "T-123456 [REDACTED_TICKET]");
  EXPECT_TRUE(s.remove_pattern("ticket"));
  EXPECT_FALSE(s.remove_pattern("ticket"));
  // Built-in detectors are not custom ones.
  EXPECT_FALSE(s.remove_pattern("ssn"));
  EXPECT_TRUE(s.contains_pii("123-45-6789").value());
}

// Sanitizers share their compiled built-in patterns, never their detector lists.
TEST(Sanitizer, ChangesStayWithTheirSanitizer) {
  Sanitizer changed;
  Sanitizer other;
  ASSERT_TRUE(changed.add_pattern("ticket", R"(T-\d{6})"));
  EXPECT_TRUE(changed.contains_pii("T-123456").value());
  EXPECT_FALSE(other.contains_pii("T-123456").value());
  EXPECT_FALSE(Sanitizer().contains_pii("T-123456").value());
}

TEST(Sanitizer, AFailedPatternChangesNothing) {
  Sanitizer s;
  ASSERT_TRUE(s.add_pattern("ticket", R"(T-\d{6})"));
  auto added = s.add_pattern("ticket", "(");
  ASSERT_FALSE(added);
  EXPECT_TRUE(added.error().display().starts_with("Invalid pattern: "));
  EXPECT_EQ(s.sanitize("T-123456").value().sanitized, "[REDACTED_TICKET]");
}

TEST(Sanitizer, CustomMarkersAreUpperCasedByUnicodeRules) {
  Sanitizer s = Sanitizer::disabled();
  s.set_enabled(true);
  ASSERT_TRUE(s.add_pattern("straße", "x"));
  EXPECT_EQ(s.sanitize("x").value().sanitized, "[REDACTED_STRASSE]");
}

TEST(Sanitizer, TwoDetectorsOnOneSpanGiveOneRedaction) {
  Sanitizer s = Sanitizer::disabled();
  s.set_enabled(true);
  ASSERT_TRUE(s.add_pattern("first", "abc"));
  ASSERT_TRUE(s.add_pattern("second", "abc"));
  SanitizationResult result = s.sanitize("abc").value();
  ASSERT_EQ(result.redactions.size(), 1u);
  EXPECT_EQ(result.sanitized, "[REDACTED_FIRST]");
}

// Hits that overlap without sharing a start: every byte that some detector
// found must be gone from the output.
TEST(Sanitizer, PartlyOverlappingHitsLeaveNothingInTheClear) {
  Sanitizer s = Sanitizer::disabled();
  s.set_enabled(true);
  ASSERT_TRUE(s.add_pattern("long", "cdefghij"));
  ASSERT_TRUE(s.add_pattern("short", "abcd"));  // shorter, starts first, displaced by "long"
  ASSERT_TRUE(s.add_pattern("tail", "ijkl"));   // shorter, overlaps the end of "long"
  SanitizationResult result = s.sanitize("xabcdefghijklx").value();
  EXPECT_EQ(result.sanitized, "x[REDACTED_LONG]x");
  ASSERT_EQ(result.redactions.size(), 1u);
  EXPECT_EQ(result.redactions[0], (Redaction{PiiType::custom("long"), 1, 16, 12}));
}

TEST(Sanitizer, EmptyMatchesRightAfterAMatchAreSkipped) {
  Sanitizer s = Sanitizer::disabled();
  s.set_enabled(true);
  ASSERT_TRUE(s.add_pattern("a", "a*"));
  std::vector<PiiMatch> hits = s.find_matches("ab").value();
  std::vector<PiiMatch> expected{{PiiType::custom("a"), 0, 1}, {PiiType::custom("a"), 2, 2}};
  EXPECT_EQ(hits, expected);
}

TEST(Sanitizer, JsonStringsAreRedactedWithTheirPaths) {
  json::Object object;
  object.emplace("a", json::Array{json::Value("123-45-6789"), json::Value(7)});
  object.emplace("b", json::Object{{"c", json::Value("mail a@b.io")}});
  object.emplace("123-45-6789", json::Value(true));  // keys stay as they are
  SanitizationJsonResult result = Sanitizer().sanitize_json(json::Value(object)).value();
  json::Object expected;
  expected.emplace("a", json::Array{json::Value("[REDACTED_SSN]"), json::Value(7)});
  expected.emplace("b", json::Object{{"c", json::Value("mail [REDACTED_EMAIL]")}});
  expected.emplace("123-45-6789", json::Value(true));
  EXPECT_EQ(result.sanitized, json::Value(expected));
  std::vector<JsonRedaction> records{{"a[0]", Kind::Ssn, 11}, {"b.c", Kind::Email, 6}};
  EXPECT_EQ(result.redactions, records);

  SanitizationJsonResult top = Sanitizer().sanitize_json(json::Value("123-45-6789")).value();
  ASSERT_EQ(top.redactions.size(), 1u);
  EXPECT_EQ(top.redactions[0].path, "");
  SanitizationJsonResult nested =
      Sanitizer().sanitize_json(json::Value(json::Array{json::Value(json::Array{json::Value("123-45-6789")})})).value();
  ASSERT_EQ(nested.redactions.size(), 1u);
  EXPECT_EQ(nested.redactions[0].path, "[0][0]");
}

// A detector that gives up part-way must not let the rest of the text through:
// here it gives up on the first word, and the second is what it would find.
TEST(Sanitizer, ADetectorThatStopsAtItsLimitFailsEverySearch) {
  Sanitizer s;
  ASSERT_TRUE(s.add_pattern("emp", R"(EMP(?:[- ]?[A-Z]+)+\b)"));
  const std::string text = "EMP" + std::string(40, 'A') + "\u00e9; EMP-SMITH";
  const SearchError expected{"Pattern 'emp' exceeded its match limit"};
  EXPECT_EQ(s.sanitize(text).error(), expected);
  EXPECT_EQ(s.contains_pii(text).error(), expected);
  EXPECT_EQ(s.analyze_pii(text).error(), expected);
  EXPECT_EQ(s.find_matches(text).error(), expected);
  EXPECT_EQ(s.sanitize_json(json::Value(json::Array{json::Value("ok"), json::Value(text)})).error(), expected);
  EXPECT_EQ(s.sanitize("EMP-SMITH").value().sanitized, "[REDACTED_EMP]");
}

TEST(Sanitizer, InvalidUtf8IsNotSearched) {
  EXPECT_FALSE(Sanitizer().contains_pii("123-45-6789 \xff").value());
}

}  // namespace
}  // namespace quillmere::sanitizer

namespace quillmere::sanitizer {
namespace {

// On texts pieced together from fragments that the detectors like, the
// redactions never overlap, cover every raw hit whole, and rebuild the output
// from the input.
TEST(Sanitizer, RedactionsCoverEveryHitAndRebuildTheOutput) {
  static const char* kFragments[] = {"123-45-6789", "4111 1111 1111 1111", "555-123-4567", "a@b.io", "10.0.0.1",
                                     "sk-abcdefghijklmnopq", "9", "-", " ", "x", "é", "@", ".", "١٢٣"};
  Sanitizer s;
  ASSERT_TRUE(s.add_pattern("pair", R"(\d[ -]\d)"));
  uint64_t state = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int i = 0; i < 8; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      text += kFragments[(state >> 33) % std::size(kFragments)];
    }
    SanitizationResult result = s.sanitize(text).value();
    std::string rebuilt;
    uint64_t copied = 0;
    for (const Redaction& r : result.redactions) {
      ASSERT_GE(r.start_position, copied) << text;
      rebuilt.append(text, copied, r.start_position - copied);
      rebuilt += r.pii_type.replacement();
      ASSERT_EQ(r.end_position, r.start_position + r.pii_type.replacement().size());
      copied = r.start_position + r.original_length;
    }
    rebuilt.append(text, copied);
    ASSERT_EQ(rebuilt, result.sanitized) << text;
    const std::vector<PiiMatch> hits = s.find_matches(text).value();
    for (const PiiMatch& hit : hits) {
      bool covered = std::any_of(result.redactions.begin(), result.redactions.end(), [&](const Redaction& r) {
        return r.start_position <= hit.start && hit.end <= r.start_position + r.original_length;
      });
      ASSERT_TRUE(covered) << text << " hit " << hit.start << ".." << hit.end;
    }
  }
}

}  // namespace
}  // namespace quillmere::sanitizer
