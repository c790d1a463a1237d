#pragma once
// The filters of a snapshot query that look inside the stored records
// (function, module, model, tags). They run in memory on the rows that the
// SQL selected.
#include "records/snapshot.hpp"
#include "records/snapshot_query.hpp"

namespace quillmere::storage {

// With no content filter set every snapshot passes, one without decisions
// too. Otherwise a snapshot passes when one of its decisions meets every
// filter that is set.
bool passes_content_filters(const records::Snapshot& snapshot, const records::SnapshotQuery& query);

}  // namespace quillmere::storage
