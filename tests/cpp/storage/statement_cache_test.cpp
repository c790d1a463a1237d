#include "storage/sqlite/statement_cache.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/sqlite/schema.hpp"

namespace quillmere::storage {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_TRUE(create_schema(db_).has_value());
  }
  void TearDown() override { sqlite3_close(db_); }  // after the test's cache finalized its statements

  // Every statement the connection holds, with what it would run now.
  struct Held {
    std::string sql;
    bool busy;
  };
  std::vector<Held> held() const {
    std::vector<Held> out;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s != nullptr; s = sqlite3_next_stmt(db_, s)) {
      char* expanded = sqlite3_expanded_sql(s);
      out.push_back({expanded ? expanded : "", sqlite3_stmt_busy(s) != 0});
      sqlite3_free(expanded);
    }
    return out;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(StatementCacheTest, ALeaseEndsWithItsStatementResetUnboundAndKeptForTheNextUse) {
  StatementCache cache(db_);
  {
    auto lease = cache.take(FixedStatement::SelectById);
    ASSERT_TRUE(lease.has_value());
    ASSERT_TRUE(lease->statement().bind_text(1, "some-id").has_value());
    ASSERT_EQ(held().at(0).sql, "SELECT data_json FROM snapshots WHERE id = 'some-id'");
  }
  {
    auto lease = cache.take(FixedStatement::HealthCheck);
    ASSERT_TRUE(lease.has_value());
    ASSERT_EQ(lease->statement().step().value(), true);  // a row is ready: the statement is mid-way
  }
  // Nothing bound from the earlier use, no statement left mid-way (holding a
  // read transaction), and each text prepared once however often it is taken.
  for (int again = 0; again < 3; ++again) ASSERT_TRUE(cache.take(FixedStatement::SelectById).has_value());
  auto statements = held();
  ASSERT_EQ(statements.size(), 2u);
  for (const Held& s : statements) {
    EXPECT_FALSE(s.busy) << s.sql;
    EXPECT_TRUE(s.sql == "SELECT 1" || s.sql == "SELECT data_json FROM snapshots WHERE id = NULL") << s.sql;
  }
}

}  // namespace
}  // namespace quillmere::storage
