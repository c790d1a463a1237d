// Write, read, write again: the second text is the first, byte for byte.
#include <gtest/gtest.h>

#include "random_records.hpp"
#include "records/json_form.hpp"

namespace quillmere::records {
namespace {

TEST(RoundTrip, RandomDecisionsReadBackToTheSameText) {
  testing::RandomRecords random(20250102);
  for (int i = 0; i < 2000; ++i) {
    DecisionSnapshot d = random.decision();
    std::string text = to_json(d);
    auto read = decision_from_json(text);
    ASSERT_TRUE(read) << read.error().display() << "\n" << text;
    ASSERT_EQ(to_json(*read), text);
  }
}

TEST(RoundTrip, RandomSnapshotsReadBackToTheSameText) {
  testing::RandomRecords random(7);
  for (int i = 0; i < 300; ++i) {
    Snapshot s = random.snapshot();
    std::string text = to_json(s);
    auto read = snapshot_from_json(text);
    ASSERT_TRUE(read) << read.error().display() << "\n" << text;
    ASSERT_EQ(to_json(*read), text);
  }
}

}  // namespace
}  // namespace quillmere::records
