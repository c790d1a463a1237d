#pragma once
// The parts a recorded decision is assembled from. Plain records with value
// semantics; no record validates its values.
//
// Maps: the records keep their maps ordered by key bytes rather than in hash
// order, so that a record's JSON text and checksum are the same in every
// process for the same content.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"

namespace quillmere::records {

template <class T>
using Map = json::FlatMap<T>;

inline constexpr const char* kPartSchemaVersion = "1.0";

struct Input {
  std::string name;
  json::Value value;
  std::string data_type;
  std::string schema_version = kPartSchemaVersion;

  Input(std::string name, json::Value value, std::string data_type)
      : name(std::move(name)), value(std::move(value)), data_type(std::move(data_type)) {}
  bool operator==(const Input&) const = default;
};

struct Output {
  std::string name;
  json::Value value;
  std::string data_type;
  std::optional<double> confidence;
  std::string schema_version = kPartSchemaVersion;

  Output(std::string name, json::Value value, std::string data_type)
      : name(std::move(name)), value(std::move(value)), data_type(std::move(data_type)) {}

  // Clamps to 0..1; NaN compares neither way and is kept as NaN.
  void with_confidence(double c) { confidence = c < 0.0 ? 0.0 : c > 1.0 ? 1.0 : c; }

  // The object {name, value, data_type, confidence, schema_version}.
  json::Value to_json_value() const;
  bool operator==(const Output&) const = default;
};

// One object per output, in list order; the replay engine's JSON output.
json::Value outputs_to_json_array(const std::vector<Output>& outputs);

struct ModelParameters {
  std::string model_name;
  std::optional<std::string> model_version;
  std::optional<std::string> provider;
  Map<json::Value> parameters;
  Map<json::Value> hyperparameters;
  std::optional<std::string> weights_hash;

  explicit ModelParameters(std::string model_name) : model_name(std::move(model_name)) {}
  void with_provider(std::string p) { provider = std::move(p); }
  void with_parameter(std::string key, json::Value value) { parameters.insert_or_assign(std::move(key), std::move(value)); }
  bool operator==(const ModelParameters&) const = default;
};

struct ExecutionContext {
  std::optional<std::string> runtime_version;
  Map<std::string> dependencies;
  std::optional<int64_t> random_seed;
  Map<std::string> environment_variables;
  Map<json::Value> hardware_info;

  void with_runtime_version(std::string v) { runtime_version = std::move(v); }
  void with_dependency(std::string name, std::string version) { dependencies.insert_or_assign(std::move(name), std::move(version)); }
  void with_random_seed(int64_t seed) { random_seed = seed; }
  void with_env_var(std::string key, std::string value) { environment_variables.insert_or_assign(std::move(key), std::move(value)); }
  bool operator==(const ExecutionContext&) const = default;
};

struct HardwareMetadata {
  std::string device_type;
  std::string device_name;
  float vram_gb = 0.0f;
  uint32_t compute_units = 0;
  std::string provider = "unknown";
  Map<json::Value> metadata;

  HardwareMetadata(std::string device_type, std::string device_name)
      : device_type(std::move(device_type)), device_name(std::move(device_name)) {}
  void with_provider(std::string p) { provider = std::move(p); }
  void with_vram(float gb) { vram_gb = gb; }
  bool operator==(const HardwareMetadata&) const = default;
};

struct ToolCallMetadata {
  std::string tool_id;
  std::string tool_name;
  std::string arguments;  // the call's arguments as one text, never parsed
  std::optional<std::string> result;

  ToolCallMetadata(std::string tool_id, std::string tool_name, std::string arguments)
      : tool_id(std::move(tool_id)), tool_name(std::move(tool_name)), arguments(std::move(arguments)) {}
  void with_result(std::string r) { result = std::move(r); }
  bool operator==(const ToolCallMetadata&) const = default;
};

struct AgentMetadata {
  std::string agent_id;
  std::string role;
  std::optional<std::string> handoff_from;
  std::vector<ToolCallMetadata> tool_calls;
  Map<json::Value> metadata;

  AgentMetadata(std::string agent_id, std::string role) : agent_id(std::move(agent_id)), role(std::move(role)) {}
  void with_handoff(std::string from) { handoff_from = std::move(from); }
  void add_tool_call(ToolCallMetadata call) { tool_calls.push_back(std::move(call)); }
  bool operator==(const AgentMetadata&) const = default;
};

struct Scorecard {
  Map<double> metrics;
  Map<double> weights;
  Map<json::Value> metadata;

  void add_score(std::string name, double value, double weight) {
    metrics.insert_or_assign(name, value);
    weights.insert_or_assign(std::move(name), weight);
  }
  // Weighted mean of the metrics; a metric without a weight weighs 1.0.
  double composite_score() const;
  bool operator==(const Scorecard&) const = default;
};

struct ExperimentMetadata {
  std::string experiment_id;
  uint32_t run_index;
  uint32_t total_runs;
  Map<std::string> tags;

  ExperimentMetadata(std::string experiment_id, uint32_t run_index, uint32_t total_runs)
      : experiment_id(std::move(experiment_id)), run_index(run_index), total_runs(total_runs) {}
  bool operator==(const ExperimentMetadata&) const = default;
};

// A reference to outside data; held only by its Python object, no JSON form.
struct DataRef {
  std::string uri;
  std::string fingerprint;
  std::optional<std::string> version;

  DataRef(std::string uri, std::string fingerprint) : uri(std::move(uri)), fingerprint(std::move(fingerprint)) {}
  void with_version(std::string v) { version = std::move(v); }
};

}  // namespace quillmere::records
