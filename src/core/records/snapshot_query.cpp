#include "records/snapshot_query.hpp"

#include "util/debug_text.hpp"

namespace quillmere::records {

std::string SnapshotQuery::representation() const {
  std::string out = "SnapshotQuery(function_name=";
  if (function_name) {
    out += "Some(";
    append_debug_quoted(out, *function_name);
    out += ')';
  } else {
    out += "None";
  }
  out += ')';
  return out;
}

}  // namespace quillmere::records
