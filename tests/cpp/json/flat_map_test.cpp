#include "json/flat_map.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::json {
namespace {

using Reference = std::map<std::string, int>;
using Member = std::pair<std::string, int>;
using Members = std::vector<Member>;

Members members_of(const FlatMap<int>& map) { return {map.begin(), map.end()}; }
Members members_of(const Reference& map) { return {map.begin(), map.end()}; }

// Few distinct keys, so that most operations meet a key already there; some
// share long prefixes and some hold high bytes, where byte order matters.
std::string random_key(std::mt19937& rng) {
  static const std::vector<std::string> kStems = {"", "a", "field_", "field_1", "ABCDEFGHIJKLMNOP", "\xc3\xa9t\xc3\xa9",
                                                  std::string("z\0", 2)};
  std::string key = kStems[rng() % kStems.size()];
  if (rng() % 3) key += static_cast<char>("0129\x7f\x80\xff"[rng() % 7]);
  return key;
}

// A hint that is sometimes right, sometimes end() and sometimes anywhere.
FlatMap<int>::const_iterator random_hint(std::mt19937& rng, const FlatMap<int>& map) {
  if (rng() % 2 || map.empty()) return map.end();
  return map.begin() + static_cast<ptrdiff_t>(rng() % (map.size() + 1));
}

// Every call gives what std::map's gives (returned member, whether it was
// inserted, what was erased) and leaves the same members in the same order.
TEST(FlatMap, DoesWhatStdMapDoesForRandomOperations) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 200; ++round) {
    FlatMap<int> flat;
    Reference reference;
    for (int step = 0; step < 60; ++step) {
      const std::string key = random_key(rng);
      const int value = static_cast<int>(rng() % 1000);
      const int op = static_cast<int>(rng() % 9);
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " op " + std::to_string(op));
      switch (op) {
        case 0: {
          auto [got, inserted] = flat.emplace(key, value);
          auto [want, want_inserted] = reference.emplace(key, value);
          ASSERT_EQ(inserted, want_inserted);
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 1: {
          auto [got, inserted] = flat.try_emplace(key, value);
          auto [want, want_inserted] = reference.try_emplace(key, value);
          ASSERT_EQ(inserted, want_inserted);
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 2: {
          auto got = flat.try_emplace(random_hint(rng, flat), key, value);
          auto want = reference.try_emplace(key, value).first;
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 3: {
          auto [got, inserted] = flat.insert_or_assign(key, value);
          auto [want, want_inserted] = reference.insert_or_assign(key, value);
          ASSERT_EQ(inserted, want_inserted);
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 4: {
          auto got = flat.insert_or_assign(random_hint(rng, flat), key, value);
          auto want = reference.insert_or_assign(key, value).first;
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 5: {
          auto got = flat.emplace_hint(random_hint(rng, flat), key, value);
          auto want = reference.emplace(key, value).first;
          ASSERT_EQ(*got, Member(*want));
          break;
        }
        case 6: {
          ASSERT_EQ(flat.erase(key), reference.erase(key));
          break;
        }
        case 7: {
          if (flat.empty()) break;
          const size_t at = rng() % flat.size();
          auto after = flat.erase(flat.begin() + static_cast<ptrdiff_t>(at));
          auto want_after = reference.erase(std::next(reference.begin(), static_cast<ptrdiff_t>(at)));
          ASSERT_EQ(after == flat.end(), want_after == reference.end());
          if (after != flat.end()) ASSERT_EQ(*after, Member(*want_after));
          break;
        }
        case 8: {
          flat[key] += value;
          reference[key] += value;
          break;
        }
      }
      ASSERT_EQ(members_of(flat), members_of(reference));
      // Lookups of a key that may or may not be there.
      const std::string probe = random_key(rng);
      auto found = flat.find(probe);
      ASSERT_EQ(found != flat.end(), reference.contains(probe));
      if (found != flat.end()) ASSERT_EQ(found->second, reference.at(probe));
      ASSERT_EQ(flat.count(probe), reference.count(probe));
      ASSERT_EQ(flat.contains(std::string_view(probe)), reference.contains(probe));
      ASSERT_EQ(flat.lower_bound(probe) - flat.begin(),
                std::distance(reference.begin(), reference.lower_bound(probe)));
    }
  }
}

// Members appended in any order, repeated keys included, end up as
// successive insert_or_assign would leave them: sorted, the last value of a
// repeated key kept. Also onto a map that already holds members.
TEST(FlatMap, AppenderSortsAndKeepsTheLastOfRepeatedKeys) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    FlatMap<int> flat;
    Reference reference;
    const int held = static_cast<int>(rng() % 4);
    for (int i = 0; i < held; ++i) {
      const std::string key = random_key(rng);
      flat.insert_or_assign(key, i);
      reference.insert_or_assign(key, i);
    }
    // Some rounds in ascending order, which needs no sort; some long enough
    // for the sort of large objects.
    std::vector<std::string> keys;
    const size_t count = rng() % (round % 3 ? 40 : 200);
    for (size_t i = 0; i < count; ++i) keys.push_back(random_key(rng));
    if (round % 4 == 0) std::sort(keys.begin(), keys.end());
    {
      FlatMap<int>::Appender members(flat);
      for (size_t i = 0; i < keys.size(); ++i) {
        members.add(keys[i]) = static_cast<int>(1000 + i);
        reference.insert_or_assign(keys[i], static_cast<int>(1000 + i));
      }
      if (round % 2) members.finish();  // else the destructor finishes
    }
    ASSERT_EQ(members_of(flat), members_of(reference)) << "round " << round;
  }
}

TEST(FlatMap, AppenderGivesEachValueDefaultMadeAndWritableInPlace) {
  FlatMap<std::string> map;
  map.insert_or_assign("b", "held");
  {
    FlatMap<std::string>::Appender members(map);
    std::string& value = members.add("a");
    EXPECT_EQ(value, "");
    value = "first";
    members.add(std::string("b")) += "second";
    members.add("a") += "third";
  }
  using Texts = std::vector<std::pair<std::string, std::string>>;
  const Texts want = {{"a", "third"}, {"b", "second"}};
  EXPECT_EQ(Texts(map.begin(), map.end()), want);
}

// A repeated key in a list of members keeps its first value, as in std::map.
TEST(FlatMap, InitializerListKeepsTheFirstOfRepeatedKeys) {
  const std::vector<std::pair<FlatMap<int>, Members>> cases = {
      {FlatMap<int>{}, {}},
      {FlatMap<int>{{"b", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 1}}},
      {FlatMap<int>{{"x", 1}, {"x", 2}, {"x", 3}}, {{"x", 1}}},
      {FlatMap<int>{{"a", 1}, {"c", 2}, {"b", 3}, {"a", 4}}, {{"a", 1}, {"b", 3}, {"c", 2}}},
  };
  for (const auto& [built, want] : cases) EXPECT_EQ(members_of(built), want);
  const Reference reference = {{"a", 1}, {"c", 2}, {"b", 3}, {"a", 4}};
  EXPECT_EQ(members_of(reference), cases.back().second);
}

TEST(FlatMap, AtThrowsForAMissingKeyAndEqualityComparesMembersInOrder) {
  FlatMap<int> map = {{"a", 1}, {"b", 2}};
  EXPECT_EQ(map.at("b"), 2);
  EXPECT_THROW((void)map.at("c"), std::out_of_range);
  EXPECT_EQ(map, (FlatMap<int>{{"b", 2}, {"a", 1}}));
  EXPECT_NE(map, (FlatMap<int>{{"a", 1}, {"b", 3}}));
  EXPECT_NE(map, (FlatMap<int>{{"a", 1}}));
  map.clear();
  EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace quillmere::json
