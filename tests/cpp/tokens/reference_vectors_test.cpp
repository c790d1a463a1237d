// Exact counts against the reference tokenizer, for all five encodings.
#include <string_view>

#include "test_support.hpp"
#include "tokens/encoding_registry.hpp"

namespace quillmere::tokens {
namespace {

using namespace testing;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UseShippedEncodings);

TEST(ReferenceVectors, EveryCountMatchesTheReferenceTokenizer) {
  const std::vector<ReferenceCase> cases = reference_cases();
  ASSERT_GT(cases.size(), 500u);
  for (std::size_t e = 0; e < kEncodingNames.size(); ++e) {
    auto encoding = encoding_by_name(kEncodingNames[e]);
    ASSERT_TRUE(encoding.has_value()) << encoding.error();
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::size_t got = (*encoding)->count(cases[i].text);
      if (got != cases[i].counts[e] && ++mismatches <= 10)
        ADD_FAILURE() << kEncodingNames[e] << " case " << i << " " << excerpt(cases[i].text) << ": got " << got
                      << ", reference " << cases[i].counts[e];
    }
    EXPECT_EQ(mismatches, 0u) << kEncodingNames[e];
  }
}

// The batch form, which splits this much text across threads, gives the same
// counts in the same order.
TEST(ReferenceVectors, BatchCountsMatchInInputOrder) {
  const std::vector<ReferenceCase> cases = reference_cases();
  std::vector<std::string_view> texts;
  std::size_t bytes = 0;
  for (const ReferenceCase& c : cases) {
    texts.push_back(c.text);
    bytes += c.text.size();
  }
  ASSERT_GT(bytes, 256u * 1024) << "too little text to exercise the threaded path";
  for (const auto& [model, index] : {std::pair{"gpt-4o", 4}, std::pair{"gpt-4", 3}, std::pair{"davinci", 0}}) {
    auto counts = count_tokens_batch(texts, model);
    ASSERT_TRUE(counts.has_value()) << counts.error();
    ASSERT_EQ(counts->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
      ASSERT_EQ((*counts)[i], cases[i].counts[index]) << model << " case " << i;
  }
}

}  // namespace
}  // namespace quillmere::tokens
