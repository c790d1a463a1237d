#pragma once
// The replies of the lakeFS server, as the backend reads them. Keys not named
// here are skipped; an optional key given as null counts as absent, while a
// key with a default takes it only when missing (null is refused); each
// record is also accepted as a JSON array of its fields in this order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.hpp"
#include "util/result.hpp"

namespace quillmere::storage {

struct ObjectStats {
  std::string path;
  std::string physical_address;  // empty when absent
  uint64_t size_bytes = 0;
  std::string content_type;  // empty when absent
  int64_t mtime = 0;         // 0 when absent
  std::string checksum;      // empty when absent
};

struct ObjectInfo {
  std::string path;
  std::string type;  // key "type", or lakeFS's own "path_type"
};

// Where the next page of a listing starts (lakeFS sends it with every page).
struct Pagination {
  bool has_more = false;
  std::string next_offset;
};

struct ListResponse {
  std::vector<ObjectInfo> results;
  // From the object form's "pagination" member when it has this shape.
  std::optional<Pagination> pagination;
};

struct CommitResponse {
  std::string id;
};

Result<ObjectStats, json::ReadError> read_object_stats(std::string_view text);
Result<ListResponse, json::ReadError> read_list_response(std::string_view text);
Result<CommitResponse, json::ReadError> read_commit_response(std::string_view text);
}  // namespace quillmere::storage
