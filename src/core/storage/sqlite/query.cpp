#include "storage/sqlite/query.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "storage/sqlite/schema.hpp"
#include "util/time.hpp"

namespace quillmere::storage {

namespace {

// SQLite reads LIMIT and OFFSET as signed 64-bit integers and fails a larger
// value with "datatype mismatch". No table holds that many rows, so the
// largest signed value means the same as any larger one.
std::string row_count_text(uint64_t count) {
  constexpr uint64_t kLargest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return std::to_string(std::min(count, kLargest));
}

}  // namespace

QuerySql build_query_sql(const records::SnapshotQuery& query) {
  QuerySql out{std::string(kSelectSnapshotsBase), {}};
  if (query.start_time) {
    out.sql += " AND created_at >= ?";
    out.parameters.push_back(format_millis(*query.start_time));
  }
  if (query.end_time) {
    out.sql += " AND created_at <= ?";
    out.parameters.push_back(format_millis(*query.end_time));
  }
  out.sql += " ORDER BY created_at DESC";
  if (query.limit) {
    out.sql += " LIMIT ?";
    out.parameters.push_back(row_count_text(*query.limit));
  } else if (query.offset) {
    out.sql += " LIMIT -1";  // SQLite takes OFFSET only after a LIMIT; -1 sets no bound
  }
  if (query.offset) {
    out.sql += " OFFSET ?";
    out.parameters.push_back(row_count_text(*query.offset));
  }
  return out;
}

}  // namespace quillmere::storage
