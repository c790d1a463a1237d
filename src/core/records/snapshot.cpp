#include "records/snapshot.hpp"

namespace quillmere::records {

SnapshotMetadata SnapshotMetadata::fresh() {
  SnapshotMetadata m;
  m.snapshot_id = new_uuid_v4();
  m.timestamp = utc_now();
  m.schema_version = kSchemaVersion;
  m.sdk_version = kSdkVersion;
  return m;
}

std::string_view name(SnapshotType type) {
  switch (type) {
    case SnapshotType::Decision: return "Decision";
    case SnapshotType::Batch: return "Batch";
    case SnapshotType::Session: return "Session";
  }
  return "Decision";
}

std::optional<SnapshotType> snapshot_type_from_name(std::string_view text) {
  if (text == "Decision") return SnapshotType::Decision;
  if (text == "Batch") return SnapshotType::Batch;
  if (text == "Session") return SnapshotType::Session;
  return std::nullopt;
}

DecisionSnapshot::DecisionSnapshot(std::string function_name)
    : metadata(SnapshotMetadata::fresh()), function_name(std::move(function_name)) {
  update_checksum();
}

DecisionSnapshot& DecisionSnapshot::add_input(Input input) {
  inputs.push_back(std::move(input));
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::add_output(Output output) {
  outputs.push_back(std::move(output));
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_model_parameters(ModelParameters params) {
  model_parameters = std::move(params);
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_execution_time(double ms) {
  execution_time_ms = ms;
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_scorecard(Scorecard card) {
  scorecard = std::move(card);
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_agent(AgentMetadata a) {
  agent = std::move(a);
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_hardware(HardwareMetadata h) {
  hardware = std::move(h);
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::add_tag(std::string key, std::string value) {
  tags.insert_or_assign(std::move(key), std::move(value));
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_error(std::string text, std::optional<std::string> type) {
  error = std::move(text);
  error_type = std::move(type);
  update_checksum();
  return *this;
}

DecisionSnapshot& DecisionSnapshot::with_module(std::string module) {
  module_name = std::move(module);
  update_checksum();
  return *this;
}

Snapshot::Snapshot(SnapshotType type) : metadata(SnapshotMetadata::fresh()), snapshot_type(type) {
  update_checksum();
}

Snapshot& Snapshot::add_decision(DecisionSnapshot decision) {
  decisions.push_back(std::move(decision));
  update_checksum();
  return *this;
}

}  // namespace quillmere::records
