#pragma once
// Python classes of decisions, snapshots and queries.
#include "binding/class_declaration.hpp"
#include "records/snapshot.hpp"
#include "records/snapshot_query.hpp"

namespace quillmere::python {

QUILL_CLASS(records::DecisionSnapshot, "DecisionSnapshot", "(function_name)");
QUILL_CLASS(records::Snapshot, "Snapshot", "(snapshot_type)");
QUILL_CLASS(records::SnapshotQuery, "SnapshotQuery", "()");

}  // namespace quillmere::python
