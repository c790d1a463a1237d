#pragma once
// The stored JSON form of the records: both storage backends keep records in
// this form and the checksums hash it, so the writer's bytes are fixed.
//
// Writing never fails. Reading takes a record in its object form (keys in any
// order, unknown keys skipped) or its array form (fields in declaration
// order), from UTF-8 text; every string is checked to be valid UTF-8, since a
// string_view may come from a file or a database column as well as from
// Python. A failed read gives a ReadError and no record.
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.hpp"
#include "json/value.hpp"
#include "records/snapshot.hpp"
#include "util/result.hpp"

namespace quillmere::records {

std::string to_json(const DecisionSnapshot& decision);
std::string to_json(const Snapshot& snapshot);
// The JSON of the Decision snapshot that carries the decision's metadata and
// the decision alone, as a decision saved on its own is stored; the same bytes
// as to_json of such a Snapshot, without copying the decision into one.
std::string to_json_as_snapshot(const DecisionSnapshot& decision);

// Appending writers of every record with a JSON form.
void append_json(std::string& out, const Snapshot& snapshot);
void append_json(std::string& out, const DecisionSnapshot& decision);
void append_json(std::string& out, const SnapshotMetadata& metadata);
void append_json(std::string& out, const Input& input);
void append_json(std::string& out, const Output& output);
void append_json(std::string& out, const ModelParameters& params);
void append_json(std::string& out, const ExecutionContext& context);
void append_json(std::string& out, const HardwareMetadata& hardware);
void append_json(std::string& out, const AgentMetadata& agent);
void append_json(std::string& out, const ToolCallMetadata& call);
void append_json(std::string& out, const Scorecard& scorecard);
void append_json(std::string& out, const ExperimentMetadata& experiment);

Result<DecisionSnapshot, json::ReadError> decision_from_json(std::string_view text);
Result<Snapshot, json::ReadError> snapshot_from_json(std::string_view text);

// The entry points under the names the backends know them by: a snapshot as
// text (the SQLite data_json column, lakeFS snapshot objects), a decision as
// the bytes of a lakeFS decision object.
inline std::string snapshot_to_json(const Snapshot& snapshot) { return to_json(snapshot); }
inline std::string decision_snapshot_to_json(const DecisionSnapshot& decision) { return to_json(decision); }
inline Result<DecisionSnapshot, json::ReadError> decision_snapshot_from_json(std::string_view bytes) {
  return decision_from_json(bytes);
}

}  // namespace quillmere::records
