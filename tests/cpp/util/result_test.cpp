#include "util/result.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {
namespace {

enum class Mode { Strict, Tolerant };
struct Empty {};
struct Padded {  // 5 bytes of data, 3 of tail padding
  int32_t number;
  char tag;
};

// Values with tail padding, where some libraries keep the result's own flag.
// Made with a value, a result must say so, whatever the value's constructor
// writes into its padding.
TEST(Result, AValueWithTailPaddingIsStillAValue) {
  Result<std::optional<Mode>, Empty> none = std::optional<Mode>();
  Result<std::optional<Mode>, Empty> some = std::optional<Mode>(Mode::Tolerant);
  Result<Padded, Empty> padded = Padded{7, 'x'};
  Result<Empty, Padded> error_padded = Empty{};
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(**some, Mode::Tolerant);
  ASSERT_TRUE(padded.has_value());
  EXPECT_EQ(padded->tag, 'x');
  EXPECT_TRUE(error_padded.has_value());

  Result<std::optional<Mode>, Empty> copied = some;
  EXPECT_TRUE(copied.has_value());
  Result<Padded, Empty> failed = fail(Empty{});
  EXPECT_FALSE(failed.has_value());
  Result<Empty, Padded> failed_padded = fail(Padded{1, 'e'});
  ASSERT_FALSE(failed_padded.has_value());
  EXPECT_EQ(failed_padded.error().tag, 'e');
}

TEST(Result, ComparesWithValuesAndFailures) {
  Result<std::string, int> text = std::string("a");
  Result<std::string, int> failed = fail(3);
  EXPECT_EQ(text, std::string("a"));
  EXPECT_FALSE(failed == std::string("a"));
  EXPECT_TRUE(failed == fail(3));
  EXPECT_EQ(failed.value_or("b"), "b");
  Result<void, int> done;
  EXPECT_TRUE(done.has_value());
  const Result<void, int> undone = fail(2);
  EXPECT_TRUE(undone == fail(2));
}

// A result holding a failed result keeps it whole as its value.
TEST(Result, AResultOfAFailedResultIsAValue) {
  Result<int, std::string> inner = fail(std::string("inner"));
  Result<Result<int, std::string>, std::string> outer = std::move(inner);
  ASSERT_TRUE(outer.has_value());
  EXPECT_EQ(outer->error(), "inner");
  Result<std::string, int> widened = Result<const char*, int>("text");
  EXPECT_EQ(widened, std::string("text"));
}

}  // namespace
}  // namespace quillmere
