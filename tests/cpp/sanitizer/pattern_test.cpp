#include "sanitizer/pattern.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "sanitizer/builtin_patterns.hpp"

namespace quillmere::sanitizer {
namespace {

std::vector<Span> all(std::string_view pattern, std::string_view text) {
  auto compiled = Pattern::compile(pattern, Pattern::Origin::Caller);
  EXPECT_TRUE(compiled) << pattern;
  std::vector<Span> spans;
  if (compiled) {
    auto searched = compiled->find_all(text, spans);
    EXPECT_TRUE(searched) << searched.error();
  }
  return spans;
}

TEST(Pattern, IteratesNonOverlappingMatchesLeftmostFirst) {
  EXPECT_EQ(all("ab|a", "aab"), (std::vector<Span>{{0, 1}, {1, 3}}));
  EXPECT_EQ(all("x", ""), std::vector<Span>{});
  // Empty matches: one per position, except right after a match.
  EXPECT_EQ(all("", "ab"), (std::vector<Span>{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(all("b*", "abb"), (std::vector<Span>{{0, 0}, {1, 3}}));
  // Moving on after an empty match goes a whole character, never into one.
  EXPECT_EQ(all("", "é"), (std::vector<Span>{{0, 0}, {2, 2}}));
}

TEST(Pattern, CompileErrorsCarryTheEnginesText) {
  auto compiled = Pattern::compile("(", Pattern::Origin::Caller);
  ASSERT_FALSE(compiled);
  EXPECT_EQ(compiled.error().display(), "Invalid pattern: missing closing parenthesis at offset 1");
}

// \C would let a match end inside a character, and a replacement there would
// leave invalid UTF-8 behind.
TEST(Pattern, CallerPatternsCannotMatchSingleBytes) {
  EXPECT_FALSE(Pattern::compile(R"(\C)", Pattern::Origin::Caller));
}

TEST(Pattern, RunawayBacktrackingGivesUpInsteadOfHanging) {
  auto compiled = Pattern::compile("(a+)+$", Pattern::Origin::Caller);
  ASSERT_TRUE(compiled);
  std::string text = "x aaaa " + std::string(40, 'a') + "b";
  std::vector<Span> spans;
  auto searched = compiled->find_all(text, spans);
  ASSERT_FALSE(searched);
  EXPECT_EQ(searched.error(), "exceeded its match limit");
  EXPECT_TRUE(spans.empty());
}

TEST(Pattern, DeepPatternsStopAtTheStackLimit) {
  auto compiled = Pattern::compile("(?:(a)|b)*c", Pattern::Origin::Caller);
  ASSERT_TRUE(compiled);
  std::string text(4'000'000, 'a');
  std::vector<Span> spans;
  auto searched = compiled->find_all(text, spans);
  ASSERT_FALSE(searched);
  EXPECT_EQ(searched.error(), "exceeded its stack limit");
}

// A long text without a match is one search, however long.
TEST(Pattern, LimitsDoNotCutLongHonestScans) {
  std::string text(20'000'000, 'a');
  text += " T-123456";
  EXPECT_EQ(all(R"(T-\d{6})", text), (std::vector<Span>{{20'000'001, 20'000'009}}));
  EXPECT_EQ(all(R"(\b\w+\b)", text).size(), 3u);  // "aaa…", "T", "123456"
}

TEST(Pattern, ThreadsSearchOnePatternSideBySide) {
  auto compiled = Pattern::compile(R"(\d+)", Pattern::Origin::Caller);
  ASSERT_TRUE(compiled);
  std::vector<size_t> counts(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&, t] {
      std::vector<Span> spans;
      for (int i = 0; i < 200; ++i) {
        spans.clear();
        compiled->find_all("1 22 333 4444", spans);
      }
      counts[t] = spans.size();
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t count : counts) EXPECT_EQ(count, 4u);
}

}  // namespace
}  // namespace quillmere::sanitizer

namespace quillmere::sanitizer {
namespace {

// The address detector tries only the starts before each '@'; over texts
// dense with the characters that decide a match (local-part bytes, '@', dots,
// '|', word characters outside ASCII, joiners, spaces) it must find exactly
// what a search from every position finds.
TEST(Pattern, SearchingBeforeAnchorsFindsWhatAFullSearchFinds) {
  const BuiltinPattern* email = nullptr;
  for (const BuiltinPattern& builtin : builtin_patterns()) {
    if (!builtin.lead_bytes.empty()) email = &builtin;
  }
  ASSERT_NE(email, nullptr);
  auto pattern = Pattern::compile(compiled_text(*email), Pattern::Origin::Builtin);
  ASSERT_TRUE(pattern);
  ByteSet lead{};
  for (char c : email->lead_bytes) lead[static_cast<unsigned char>(c)] = true;

  const std::vector<std::string> pieces = {"a", "Z", "7", "_", ".", "%", "+", "-", "@", "@", "|", " ", "co",
                                           "com", "x.y", "é", "中", "\u200d", "\u0301", "\n", "ab@cd.ef"};
  std::mt19937 rng(11);
  std::vector<std::string> texts = {"a@b.co", "x.@y.com", "@@a.com", "a@b@c.com", "é@x.com", "aé@x.com",
                                    "_a@b.cc", ".a@b.cc", "a@b.c", "a@b.cc.", "a.b@c.d.ee|", "a@b.cc@d.ee"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (int k = static_cast<int>(rng() % 24); k > 0; --k) text += pieces[rng() % pieces.size()];
    texts.push_back(std::move(text));
  }
  size_t with_matches = 0;
  for (const std::string& text : texts) {
    std::vector<Span> full, windowed;
    ASSERT_TRUE(pattern->find_all(text, full));
    ASSERT_TRUE(pattern->find_all_before_anchors(text, '@', lead, windowed));
    ASSERT_EQ(windowed, full) << text;
    with_matches += !full.empty();
  }
  EXPECT_GT(with_matches, 1000u);  // the texts do hold addresses
}

}  // namespace
}  // namespace quillmere::sanitizer
