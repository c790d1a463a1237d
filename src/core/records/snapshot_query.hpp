#pragma once
// The filter of a storage query. Every field is optional; an absent field
// does not filter. Fields are set once and never cleared.
#include <cstdint>
#include <optional>
#include <string>

#include "records/parts.hpp"
#include "util/time.hpp"

namespace quillmere::records {

struct SnapshotQuery {
  std::optional<std::string> function_name;
  std::optional<std::string> module_name;
  std::optional<std::string> model_name;
  std::optional<Map<std::string>> tags;  // present once a tag was given
  std::optional<Timestamp> start_time;   // inclusive bounds on the creation time
  std::optional<Timestamp> end_time;
  std::optional<uint64_t> limit;
  std::optional<uint64_t> offset;

  SnapshotQuery& with_function_name(std::string name) { function_name = std::move(name); return *this; }
  SnapshotQuery& with_module_name(std::string name) { module_name = std::move(name); return *this; }
  SnapshotQuery& with_limit(uint64_t n) { limit = n; return *this; }
  SnapshotQuery& with_offset(uint64_t n) { offset = n; return *this; }
  SnapshotQuery& with_tag(std::string key, std::string value) {
    if (!tags) tags.emplace();
    tags->insert_or_assign(std::move(key), std::move(value));
    return *this;
  }

  // SnapshotQuery(function_name=None) or SnapshotQuery(function_name=Some("..."))
  std::string representation() const;

  bool operator==(const SnapshotQuery&) const = default;
};

}  // namespace quillmere::records
