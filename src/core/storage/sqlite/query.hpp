#pragma once
// The SELECT of a snapshot query. Every value from the query reaches SQLite
// as a bound parameter; the statement text is made of fixed pieces only.
#include <string>
#include <vector>

#include "records/snapshot_query.hpp"

namespace quillmere::storage {

struct QuerySql {
  std::string sql;
  std::vector<std::string> parameters;  // bound as text, in order
};

// Time bounds (inclusive, at millisecond precision), newest first, then
// limit and offset. The content filters are not part of the SQL: limit and
// offset count rows before those filters.
QuerySql build_query_sql(const records::SnapshotQuery& query);

}  // namespace quillmere::storage
