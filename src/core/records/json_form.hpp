#pragma once
// The stored JSON form of the records: both storage backends keep records in
// this form and the checksums hash it, so the writer's bytes are fixed.
//
// to_json never fails (checksums hash its text); the stored form below refuses
// what could not be read back. Reading takes a record in its object form (keys
// in any order, unknown keys skipped) or its array form (fields in declaration
// order), from UTF-8 text; every string is checked to be valid UTF-8, since a
// string_view may come from a file or a database column as well as from
// Python. A failed read gives a ReadError and no record.
#include <string>
#include <string_view>
#include <vector>

#include "json/read_error.hpp"
#include "json/reader.hpp"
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

// Levels of arrays and objects that a free-form value (an input's or output's
// value, a parameter, a metadata entry) may open so that every record holding
// it reads back: the reader reads json::Reader::kMaxLevels, and the deepest
// record around such a value (a snapshot's decision's input) takes five.
inline constexpr int kRecordLevelsAroundValue = 5;
inline constexpr int kMaxValueLevels = json::Reader::kMaxLevels - kRecordLevelsAroundValue;

// The stored form, under the names the backends know it by: a snapshot as
// text (the SQLite data_json column, lakeFS snapshot objects), a decision as
// the bytes of a lakeFS decision object. Unlike to_json these refuse a record
// whose text opens more levels than the reader reads back (the error says
// so), so that nothing is stored that could not be loaded again.
Result<std::string, std::string> snapshot_to_json(const Snapshot& snapshot);
Result<std::string, std::string> decision_snapshot_to_json(const DecisionSnapshot& decision);
// The same refusal for any record's text (to_json_as_snapshot's, say).
Result<std::string, std::string> readable_json(std::string text);
inline Result<DecisionSnapshot, json::ReadError> decision_snapshot_from_json(std::string_view bytes) {
  return decision_from_json(bytes);
}

}  // namespace quillmere::records
