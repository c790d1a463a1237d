// The public counting functions: the model table, the documented examples,
// batches, hostile input and a missing data folder.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "test_support.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UseShippedEncodings);

TEST(ModelTable, ExactNamesThenPrefixesInOrderThenCl100k) {
  const std::pair<std::optional<std::string_view>, std::string_view> cases[] = {
      {std::nullopt, "cl100k_base"},
      {"gpt-4o", "o200k_base"},
      {"chatgpt-4o-latest", "o200k_base"},
      {"gpt-4o-mini", "o200k_base"},
      {"gpt-4o-2024-08-06", "o200k_base"},
      {"o1-preview", "o200k_base"},
      {"o1-mini", "o200k_base"},
      {"o1", "cl100k_base"},  // no exact entry and no "o1-" prefix
      {"chatgpt-4o-x", "o200k_base"},
      {"gpt-4", "cl100k_base"},
      {"gpt-4-turbo", "cl100k_base"},
      {"gpt-4-32k-0613", "cl100k_base"},
      {"gpt-3.5-turbo", "cl100k_base"},
      {"gpt-3.5-turbo-16k", "cl100k_base"},
      {"gpt-35-turbo-0613", "cl100k_base"},
      {"ft:gpt-4o-mini:org", "cl100k_base"},  // "ft:gpt-4" comes before any o200k rule for fine-tunes
      {"ft:gpt-3.5-turbo:org", "cl100k_base"},
      {"ft:davinci-002:x", "cl100k_base"},
      {"text-embedding-3-large", "cl100k_base"},
      {"text-davinci-003", "p50k_base"},
      {"code-cushman-001", "p50k_base"},
      {"cushman-codex", "p50k_base"},
      {"text-davinci-edit-001", "p50k_edit"},
      {"code-davinci-edit-001", "p50k_edit"},
      {"davinci", "r50k_base"},
      {"text-search-ada-doc-001", "r50k_base"},
      {"gpt2", "r50k_base"},
      {"gpt-2", "r50k_base"},
      {"davinci-002", "cl100k_base"},
      {"text-davinci-003-x", "cl100k_base"},  // exact names are exact
      {"GPT-4O", "cl100k_base"},
      {"claude-3-opus", "cl100k_base"},
      {"", "cl100k_base"},
  };
  for (const auto& [model, encoding] : cases)
    EXPECT_EQ(encoding_name_for_model(model), encoding) << model.value_or("(none)");
}

std::size_t count(std::string_view text, std::optional<std::string_view> model) {
  auto result = count_tokens(text, model);
  EXPECT_TRUE(result.has_value()) << result.error();
  return result.value_or(SIZE_MAX);
}

TEST(CountTokens, DocumentedExamples) {
  for (const char* model : {"gpt-4o", "gpt-4", "text-davinci-003", "text-davinci-edit-001", "davinci", "x"})
    EXPECT_EQ(count("", model), 0u) << model;
  for (const std::optional<std::string_view> model : {std::optional<std::string_view>("gpt-4"),
                                                      std::optional<std::string_view>("gpt-3.5-turbo"),
                                                      std::optional<std::string_view>(),
                                                      std::optional<std::string_view>("claude-3-opus")})
    EXPECT_EQ(count("hello world", model), 2u) << model.value_or("(none)");
  for (const char* model : {"gpt-4o", "gpt-4", "text-davinci-003", "text-davinci-edit-001", "davinci"})
    EXPECT_EQ(count("<|endoftext|>", model), 1u) << model;
  // A special token of one encoding is plain text in another.
  EXPECT_EQ(count("<|fim_prefix|>", "gpt-4"), 1u);
  EXPECT_GT(count("<|fim_prefix|>", "davinci"), 1u);
  EXPECT_EQ(count("<|fim_prefix|>", "code-davinci-edit-001"), 1u);
}

TEST(CountTokensBatch, CountsInInputOrder) {
  auto small = count_tokens_batch({"a", "b b"}, std::nullopt);
  ASSERT_TRUE(small.has_value()) << small.error();
  EXPECT_EQ(*small, (std::vector<std::size_t>{1, 2}));

  auto empty = count_tokens_batch({}, "gpt-4o");
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_TRUE(empty->empty());

  // Large enough to be spread over threads; every count must equal the single one.
  std::vector<std::string> owned;
  std::mt19937 gen(3);
  const char* words[] = {"the ", "quick ", "Brown ", "fox's ", "1234 ", "\n", "日本語 ", "😀 ", "<|endoftext|>"};
  for (int i = 0; i < 10000; ++i) {
    std::string text;
    const int n = static_cast<int>(gen() % 60);
    for (int k = 0; k < n; ++k) text += words[gen() % std::size(words)];
    owned.push_back(std::move(text));
  }
  const std::vector<std::string_view> texts(owned.begin(), owned.end());
  auto counts = count_tokens_batch(texts, "gpt-4o");
  ASSERT_TRUE(counts.has_value()) << counts.error();
  ASSERT_EQ(counts->size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ((*counts)[i], count(texts[i], "gpt-4o")) << i;
}

// Any bytes at all are counted without a crash; an invalid byte costs at
// most one token, like every other byte.
TEST(CountTokens, ArbitraryBytes) {
  std::mt19937 gen(99);
  for (const char* model : {"gpt-4o", "gpt-4", "davinci"}) {
    for (int i = 0; i < 3000; ++i) {
      std::string text(gen() % 64, '\0');
      for (char& c : text) c = static_cast<char>(gen() % 4 == 0 ? "\x80\xc3\xe4\xf0\xff'\n <"[gen() % 9] : gen());
      const std::size_t n = count(text, model);
      EXPECT_LE(n, text.size());
      EXPECT_EQ(n == 0, text.empty());
    }
  }
}

// Without its data the count fails with a message naming what is missing.
// Run in a fresh process so that no encoding is loaded yet.
TEST(CountTokensDeathTest, MissingDataIsAnErrorValue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_encoding_directory(kSourceDir + "/no-such-folder");
        auto result = count_tokens("hello", "gpt-4");
        if (result.has_value()) std::exit(1);
        std::fprintf(stderr, "%s\n", result.error().c_str());
        auto batch = count_tokens_batch({"a"}, "gpt-4o");
        std::exit(batch.has_value() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "cannot read .*no-such-folder/encodings.txt");
}

}  // namespace
}  // namespace quillmere::tokens
