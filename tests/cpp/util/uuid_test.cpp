#include "util/uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quillmere {
namespace {

TEST(Uuid, NewIdsAreVersion4WithTheRfcVariantAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    Uuid id = new_uuid_v4();
    EXPECT_EQ(id.version(), 4);
    EXPECT_EQ(id.bytes[8] & 0xc0, 0x80);
    seen.insert(id.to_string());
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, AcceptedFormsReadAsTheSameIdAndWriteLowercaseHyphenated) {
  const std::string canonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  for (std::string_view text : {
           "67e55044-10b1-426f-9247-bb680e5fe0c8",
           "67E55044-10B1-426F-9247-BB680E5FE0C8",
           "67e5504410b1426f9247bb680e5fe0c8",
           "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
       }) {
    auto id = Uuid::parse(text);
    ASSERT_TRUE(id) << text << ": " << id.error();
    EXPECT_EQ(id->to_string(), canonical) << text;
  }
}

TEST(Uuid, RefusedFormsGiveTheParsersReason) {
  struct Case {
    std::string_view text;
    std::string_view reason;
  };
  const Case cases[] = {
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"67e5504410b1", "invalid length: expected length 32 for simple format, found 12"},
      {"67e55044-10b1", "invalid group count: expected 5, found 2"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8-1", "invalid group count: expected 5, found 6"},
      {"67e5504-410b1-426f-9247-bb680e5fe0c8", "invalid group length in group 0: expected 8, found 7"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8a", "invalid group length in group 4: expected 12, found 13"},
      {"67e55044-10b1-426f-9247-bb680e5fe0cg",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `g` at 36"},
      {"{67e55044-10b1-426f-9247-bb680e5fe0cé}",
       "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `é` at 37"},
  };
  for (const Case& c : cases) {
    auto id = Uuid::parse(c.text);
    ASSERT_FALSE(id) << c.text;
    EXPECT_EQ(id.error(), c.reason) << c.text;
  }
}

}  // namespace
}  // namespace quillmere
