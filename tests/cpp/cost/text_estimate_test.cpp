#include "cost/text_estimate.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::cost {
namespace {

TEST(EstimateInputTokens, AsciiAndOtherTextWithMargin) {
  const std::pair<std::string, uint64_t> cases[] = {
      {"", 0},
      {"a", 1},                          // ceil(0.25)
      {std::string(100, 'a'), 26},       // 25 plus 1 of margin
      {std::string(80, 'a'), 21},        // 20 plus 1
      {std::string(79, 'a'), 21},        // ceil(19.75) = 20, plus 1
      {std::string(76, 'a'), 19},        // 19, no whole margin yet
      {"caf\xc3\xa9!!", 3},              // 7 bytes, not ASCII: ceil(7 / 3.0)
      {std::string(60, '\x80'), 21},     // 20 plus 1
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(estimate_input_tokens(text), expected) << text.size();
}

TEST(EstimateTokens, FourBytesPerTokenAtLeastOne) {
  const std::pair<size_t, uint64_t> cases[] = {{0, 1}, {3, 1}, {7, 1}, {8, 2}, {11, 2}, {400, 100}};
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(estimate_tokens(std::string(bytes, 'x')), expected) << bytes;
  EXPECT_EQ(estimate_tokens("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 2u);  // bytes, not characters
}

}  // namespace
}  // namespace quillmere::cost
