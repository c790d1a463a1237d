#pragma once
// The snapshot records: a recorded decision, the snapshot that groups
// decisions for storage, and the metadata that gives both their identity.
//
// Every constructor and builder that changes a record refreshes its checksum
// before returning, so a record's checksum is never stale. Records read from
// JSON keep the stored checksum until the next change. update_checksum() and
// fingerprint() are defined in checksum.cpp, beside the hashes they compute.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/parts.hpp"
#include "util/time.hpp"
#include "util/uuid.hpp"

namespace quillmere::records {

inline constexpr const char* kSchemaVersion = "1.0";
inline constexpr const char* kSdkVersion = "2.5.1";

struct SnapshotMetadata {
  Uuid snapshot_id;
  Timestamp timestamp;
  std::string schema_version;
  std::string sdk_version;
  std::optional<std::string> created_by;
  std::optional<std::string> checksum;  // lowercase hex SHA-256

  // An empty record for the reader to fill: nil id, epoch time, no versions.
  SnapshotMetadata() = default;
  // A new identity: random v4 id, the current UTC time, versions set.
  static SnapshotMetadata fresh();

  bool operator==(const SnapshotMetadata&) const = default;
};

enum class SnapshotType { Decision, Batch, Session };

// "Decision", "Batch", "Session": the JSON form and the SQLite column.
std::string_view name(SnapshotType type);
// The inverse of name(), exact and case-sensitive.
std::optional<SnapshotType> snapshot_type_from_name(std::string_view text);

struct DecisionSnapshot {
  SnapshotMetadata metadata;
  ExecutionContext context;
  std::string function_name;
  std::optional<std::string> module_name;
  std::vector<Input> inputs;
  std::vector<Output> outputs;
  std::optional<ModelParameters> model_parameters;
  std::optional<double> execution_time_ms;
  std::optional<std::string> error;
  std::optional<std::string> error_type;
  std::optional<Scorecard> scorecard;
  std::optional<ExperimentMetadata> experiment;
  std::optional<AgentMetadata> agent;
  std::optional<HardwareMetadata> hardware;
  Map<std::string> tags;

  // An empty record for the reader to fill; no identity, no checksum.
  DecisionSnapshot() = default;
  // A new decision: fresh metadata, empty parts, checksum computed.
  explicit DecisionSnapshot(std::string function_name);

  // Builders: each changes one thing, then refreshes the checksum.
  DecisionSnapshot& add_input(Input input);
  DecisionSnapshot& add_output(Output output);
  DecisionSnapshot& with_model_parameters(ModelParameters params);
  DecisionSnapshot& with_execution_time(double ms);  // any value, NaN included
  DecisionSnapshot& with_scorecard(Scorecard scorecard);
  DecisionSnapshot& with_agent(AgentMetadata agent);
  DecisionSnapshot& with_hardware(HardwareMetadata hardware);
  DecisionSnapshot& add_tag(std::string key, std::string value);  // replaces an existing key
  DecisionSnapshot& with_error(std::string error, std::optional<std::string> error_type);
  DecisionSnapshot& with_module(std::string module);

  // Hashes the record's JSON (its previous checksum included) into the checksum.
  void update_checksum();
  // The same call independent of identity, time and outputs: 64 hex digits.
  std::string fingerprint() const;

  bool operator==(const DecisionSnapshot&) const = default;
};

struct Snapshot {
  SnapshotMetadata metadata;
  std::vector<DecisionSnapshot> decisions;
  SnapshotType snapshot_type = SnapshotType::Decision;

  // An empty record for the reader to fill; no identity, no checksum.
  Snapshot() = default;
  // A new, empty snapshot of the given type with its checksum computed.
  explicit Snapshot(SnapshotType type);

  // Appends the decision (its own checksum untouched), then refreshes the
  // snapshot's checksum.
  Snapshot& add_decision(DecisionSnapshot decision);
  void update_checksum();

  bool operator==(const Snapshot&) const = default;
};

}  // namespace quillmere::records
