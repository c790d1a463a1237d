// The writers of the records' JSON form: every key, always, in declaration
// order; absent optional values and floats that are not finite as null.
#include <cmath>
#include <span>

#include "json/writer.hpp"
#include "records/json_form.hpp"

namespace quillmere::records {
namespace {

using json::append_string;

void append_optional(std::string& out, const std::optional<std::string>& text) {
  if (text) append_string(out, *text);
  else out += "null";
}

void append_optional(std::string& out, const std::optional<double>& value) {
  if (value) json::append_f64(out, *value);  // writes null when not finite
  else out += "null";
}

template <class T>
void append_optional_record(std::string& out, const std::optional<T>& record) {
  if (record) append_json(out, *record);
  else out += "null";
}

void append_member(std::string& out, const std::string& value) { append_string(out, value); }
void append_member(std::string& out, const json::Value& value) { json::append_value(out, value); }
void append_member(std::string& out, double value) { json::append_f64(out, value); }

template <class V>
void append_map(std::string& out, const Map<V>& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ',';
    first = false;
    append_string(out, key);
    out += ':';
    append_member(out, value);
  }
  out += '}';
}

template <class List>
void append_list(std::string& out, const List& list) {
  out += '[';
  bool first = true;
  for (const auto& element : list) {
    if (!first) out += ',';
    first = false;
    append_json(out, element);
  }
  out += ']';
}

}  // namespace

void append_json(std::string& out, const SnapshotMetadata& m) {
  out += "{\"snapshot_id\":\"";
  m.snapshot_id.append_to(out);
  out += "\",\"timestamp\":\"";
  append_rfc3339(out, m.timestamp);
  out += "\",\"schema_version\":";
  append_string(out, m.schema_version);
  out += ",\"sdk_version\":";
  append_string(out, m.sdk_version);
  out += ",\"created_by\":";
  append_optional(out, m.created_by);
  out += ",\"checksum\":";
  append_optional(out, m.checksum);
  out += '}';
}

void append_json(std::string& out, const Input& input) {
  out += "{\"name\":";
  append_string(out, input.name);
  out += ",\"value\":";
  json::append_value(out, input.value);
  out += ",\"data_type\":";
  append_string(out, input.data_type);
  out += ",\"schema_version\":";
  append_string(out, input.schema_version);
  out += '}';
}

void append_json(std::string& out, const Output& output) {
  out += "{\"name\":";
  append_string(out, output.name);
  out += ",\"value\":";
  json::append_value(out, output.value);
  out += ",\"data_type\":";
  append_string(out, output.data_type);
  out += ",\"confidence\":";
  append_optional(out, output.confidence);
  out += ",\"schema_version\":";
  append_string(out, output.schema_version);
  out += '}';
}

void append_json(std::string& out, const ModelParameters& p) {
  out += "{\"model_name\":";
  append_string(out, p.model_name);
  out += ",\"model_version\":";
  append_optional(out, p.model_version);
  out += ",\"provider\":";
  append_optional(out, p.provider);
  out += ",\"parameters\":";
  append_map(out, p.parameters);
  out += ",\"hyperparameters\":";
  append_map(out, p.hyperparameters);
  out += ",\"weights_hash\":";
  append_optional(out, p.weights_hash);
  out += '}';
}

void append_json(std::string& out, const ExecutionContext& c) {
  out += "{\"runtime_version\":";
  append_optional(out, c.runtime_version);
  out += ",\"dependencies\":";
  append_map(out, c.dependencies);
  out += ",\"random_seed\":";
  if (c.random_seed) json::append_i64(out, *c.random_seed);
  else out += "null";
  out += ",\"environment_variables\":";
  append_map(out, c.environment_variables);
  out += ",\"hardware_info\":";
  append_map(out, c.hardware_info);
  out += '}';
}

void append_json(std::string& out, const HardwareMetadata& h) {
  out += "{\"device_type\":";
  append_string(out, h.device_type);
  out += ",\"device_name\":";
  append_string(out, h.device_name);
  out += ",\"vram_gb\":";
  json::append_f32(out, h.vram_gb);
  out += ",\"compute_units\":";
  json::append_u64(out, h.compute_units);
  out += ",\"provider\":";
  append_string(out, h.provider);
  out += ",\"metadata\":";
  append_map(out, h.metadata);
  out += '}';
}

void append_json(std::string& out, const ToolCallMetadata& t) {
  out += "{\"tool_id\":";
  append_string(out, t.tool_id);
  out += ",\"tool_name\":";
  append_string(out, t.tool_name);
  out += ",\"arguments\":";
  append_string(out, t.arguments);
  out += ",\"result\":";
  append_optional(out, t.result);
  out += '}';
}

void append_json(std::string& out, const AgentMetadata& a) {
  out += "{\"agent_id\":";
  append_string(out, a.agent_id);
  out += ",\"role\":";
  append_string(out, a.role);
  out += ",\"handoff_from\":";
  append_optional(out, a.handoff_from);
  out += ",\"tool_calls\":";
  append_list(out, a.tool_calls);
  out += ",\"metadata\":";
  append_map(out, a.metadata);
  out += '}';
}

void append_json(std::string& out, const Scorecard& s) {
  out += "{\"metrics\":";
  append_map(out, s.metrics);
  out += ",\"weights\":";
  append_map(out, s.weights);
  out += ",\"metadata\":";
  append_map(out, s.metadata);
  out += '}';
}

void append_json(std::string& out, const ExperimentMetadata& e) {
  out += "{\"experiment_id\":";
  append_string(out, e.experiment_id);
  out += ",\"run_index\":";
  json::append_u64(out, e.run_index);
  out += ",\"total_runs\":";
  json::append_u64(out, e.total_runs);
  out += ",\"tags\":";
  append_map(out, e.tags);
  out += '}';
}

void append_json(std::string& out, const DecisionSnapshot& d) {
  out += "{\"metadata\":";
  append_json(out, d.metadata);
  out += ",\"context\":";
  append_json(out, d.context);
  out += ",\"function_name\":";
  append_string(out, d.function_name);
  out += ",\"module_name\":";
  append_optional(out, d.module_name);
  out += ",\"inputs\":";
  append_list(out, d.inputs);
  out += ",\"outputs\":";
  append_list(out, d.outputs);
  out += ",\"model_parameters\":";
  append_optional_record(out, d.model_parameters);
  out += ",\"execution_time_ms\":";
  append_optional(out, d.execution_time_ms);
  out += ",\"error\":";
  append_optional(out, d.error);
  out += ",\"error_type\":";
  append_optional(out, d.error_type);
  out += ",\"scorecard\":";
  append_optional_record(out, d.scorecard);
  out += ",\"experiment\":";
  append_optional_record(out, d.experiment);
  out += ",\"agent\":";
  append_optional_record(out, d.agent);
  out += ",\"hardware\":";
  append_optional_record(out, d.hardware);
  out += ",\"tags\":";
  append_map(out, d.tags);
  out += '}';
}

namespace {

// The one layout of a snapshot, for a Snapshot record and for the snapshot
// that a decision is stored as on its own.
void append_snapshot(std::string& out, const SnapshotMetadata& metadata, std::span<const DecisionSnapshot> decisions,
                     SnapshotType type) {
  out += "{\"metadata\":";
  append_json(out, metadata);
  out += ",\"decisions\":";
  append_list(out, decisions);
  out += ",\"snapshot_type\":\"";
  out += name(type);
  out += "\"}";
}

}  // namespace

void append_json(std::string& out, const Snapshot& s) {
  append_snapshot(out, s.metadata, s.decisions, s.snapshot_type);
}

std::string to_json(const DecisionSnapshot& decision) {
  std::string out;
  out.reserve(1024);
  append_json(out, decision);
  return out;
}

std::string to_json(const Snapshot& snapshot) {
  std::string out;
  out.reserve(1024);
  append_json(out, snapshot);
  return out;
}

std::string to_json_as_snapshot(const DecisionSnapshot& decision) {
  std::string out;
  out.reserve(1024);
  append_snapshot(out, decision.metadata, std::span(&decision, 1), SnapshotType::Decision);
  return out;
}

Result<std::string, std::string> readable_json(std::string text) {
  // Nearly every record has fewer brackets than the limit in all: the exact
  // walk is needed only beyond that.
  if (json::count_opening_brackets(text) <= static_cast<size_t>(json::Reader::kMaxLevels)) return text;
  int levels = json::nesting_levels(text);
  if (levels > json::Reader::kMaxLevels) {
    return fail("record nested " + std::to_string(levels) + " levels deep; at most " +
                std::to_string(json::Reader::kMaxLevels) + " can be read back");
  }
  return text;
}

Result<std::string, std::string> snapshot_to_json(const Snapshot& snapshot) { return readable_json(to_json(snapshot)); }

Result<std::string, std::string> decision_snapshot_to_json(const DecisionSnapshot& decision) {
  return readable_json(to_json(decision));
}

}  // namespace quillmere::records
