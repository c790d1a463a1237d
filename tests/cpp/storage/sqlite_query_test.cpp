#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "storage/sqlite/backend.hpp"
#include "storage_fixture.hpp"

namespace quillmere::storage {
namespace {

using records::SnapshotQuery;
using testing::at;
using testing::decision;
using testing::run;
using testing::snapshot_of;

// Five rows, one second apart; names give the order (e newest).
class SqliteQueryTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    auto tagged = decision("c");
    tagged.module_name = "billing";
    tagged.tags = {{"env", "prod"}, {"team", "risk"}};
    tagged.model_parameters.emplace("gpt-4");
    rows_ = {snapshot_of({decision("a")}, at(0)), snapshot_of({decision("b")}, at(1)),
             snapshot_of({tagged}, at(2)), snapshot_of({}, at(3)), snapshot_of({decision("e")}, at(4))};
    for (const auto& row : rows_) ASSERT_TRUE(run(backend_.save(row)).has_value());
  }

  // The names of what the query returns: the first decision's function, or
  // "-" for a snapshot without decisions.
  std::string names(SnapshotQuery query) {
    auto found = run(backend_.query(std::move(query)));
    EXPECT_TRUE(found.has_value()) << found.error().display();
    std::string out;
    for (const auto& s : found.value_or(std::vector<records::Snapshot>{})) {
      out += s.decisions.empty() ? "-" : s.decisions[0].function_name;
    }
    return out;
  }

  SqliteBackend backend_ = memory();
  std::vector<records::Snapshot> rows_;
};

TEST_F(SqliteQueryTest, ReturnsWholeRecordsNewestFirst) {
  auto all = run(backend_.query({})).value();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0], rows_[4]);
  EXPECT_EQ(all[2], rows_[2]);
  EXPECT_EQ(names({}), "e-cba");
}

TEST_F(SqliteQueryTest, LimitAndOffsetCountRowsBeforeTheContentFilters) {
  constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
  const struct {
    std::optional<uint64_t> limit, offset;
    std::optional<std::string> function_name;
    std::string expected;
  } cases[] = {
      {0, {}, {}, ""},
      {2, {}, {}, "e-"},
      {{}, 1, {}, "-cba"},  // an offset alone skips and returns all the rest
      {2, 1, {}, "-c"},
      {kHuge, {}, {}, "e-cba"},  // beyond SQLite's signed range: still no bound
      {{}, kHuge, {}, ""},
      {2, {}, "c", ""},  // "c" is the third row: outside the limit, though it matches
      {3, {}, "c", "c"},
      {{}, 3, "c", ""},
  };
  for (const auto& c : cases) {
    SnapshotQuery query;
    query.limit = c.limit;
    query.offset = c.offset;
    query.function_name = c.function_name;
    EXPECT_EQ(names(query), c.expected) << "limit " << c.limit.value_or(999) << " offset " << c.offset.value_or(999);
  }
}

TEST_F(SqliteQueryTest, TimeBoundsAreInclusiveAtMillisecondPrecision) {
  auto late_in_the_millisecond = snapshot_of({decision("m")}, at(10, 123'999'999));
  ASSERT_TRUE(run(backend_.save(late_in_the_millisecond)).has_value());
  const struct {
    std::optional<Timestamp> start, end;
    std::string expected;
  } cases[] = {
      {at(10, 123'000'000), {}, "m"},         // earlier within the same millisecond
      {at(10, 123'999'999), {}, "m"},
      {{}, at(10, 123'000'001), "me-cba"},    // a bound later in the millisecond still includes it
      {at(10, 124'000'000), {}, ""},
      {{}, at(10, 122'999'999), "e-cba"},
      {at(1), at(3), "-cb"},
      {at(3), at(1), ""},
  };
  for (const auto& c : cases) {
    SnapshotQuery query;
    query.start_time = c.start;
    query.end_time = c.end;
    EXPECT_EQ(names(query), c.expected);
  }
}

TEST_F(SqliteQueryTest, ContentFiltersMustAllHoldForOneDecision) {
  // Two decisions in one snapshot that each meet one filter only.
  auto first = decision("split");
  first.module_name = "billing";
  auto second = decision("other");
  second.tags = {{"env", "prod"}};
  ASSERT_TRUE(run(backend_.save(snapshot_of({first, second}, at(-1)))).has_value());

  const auto query = [](auto&& set) {
    SnapshotQuery q;
    set(q);
    return q;
  };
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.function_name = "c"; })), "c");
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.function_name = "C"; })), "");  // exact, case-sensitive
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.module_name = "billing"; })), "csplit");
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.model_name = "gpt-4"; })), "c");
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.with_tag("env", "prod"); })), "csplit");
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.with_tag("env", "prod").with_tag("team", "risk"); })), "c");
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.with_tag("env", "dev"); })), "");
  // An empty tag map is satisfied by any decision, never by a snapshot without one.
  EXPECT_EQ(names(query([](SnapshotQuery& q) { q.tags.emplace(); })), "ecbasplit");
  // Module and tag on different decisions of one snapshot: not a match.
  EXPECT_EQ(names(query([](SnapshotQuery& q) {
              q.module_name = "billing";
              q.with_tag("env", "prod");
              q.function_name = "split";
            })),
            "");
}

}  // namespace
}  // namespace quillmere::storage
