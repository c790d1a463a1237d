#pragma once
// The fields of each record's JSON form, in one table per record: key, member
// and what a missing key gives when read, in declaration order. The writer
// writes these keys in this order and the reader builds its Shapes from them,
// so the two agree on every key, order and count. Internal to json_write.cpp
// and json_read.cpp.
#include <cstddef>
#include <string_view>
#include <tuple>

#include "json/typed_read.hpp"
#include "records/snapshot.hpp"

namespace quillmere::records::schema {

inline constexpr json::Presence kRequired = json::Presence::Required;
inline constexpr json::Presence kOptional = json::Presence::Optional;
inline constexpr json::Presence kDefaulted = json::Presence::Defaulted;

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  json::Presence presence;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, json::Presence presence) {
  return {key, member, presence};
}

// One specialisation per record with a JSON form: `name`, as the reader's
// errors give it after "struct ", and `fields`, a tuple of Field.
template <class R>
struct Table;

template <class R>
concept Record = requires { Table<R>::fields; };

template <class R>
inline constexpr size_t kFieldCount = std::tuple_size_v<std::remove_const_t<decltype(Table<R>::fields)>>;

template <class R, size_t I>
inline constexpr const auto& kField = std::get<I>(Table<R>::fields);

// A short text built at compile time (keys with their punctuation, the
// reader's type names); one too long for it does not compile.
struct ShortText {
  char bytes[48]{};
  size_t size = 0;

  constexpr ShortText& operator+=(std::string_view text) {
    for (char c : text) bytes[size++] = c;
    return *this;
  }
  constexpr ShortText& operator+=(size_t number) {
    if (number >= 10) *this += number / 10;
    bytes[size++] = static_cast<char>('0' + number % 10);
    return *this;
  }
  constexpr std::string_view view() const { return {bytes, size}; }
};

template <>
struct Table<SnapshotMetadata> {
  using R = SnapshotMetadata;
  static constexpr std::string_view name = "SnapshotMetadata";
  static constexpr std::tuple fields{
      field("snapshot_id", &R::snapshot_id, kRequired),
      field("timestamp", &R::timestamp, kRequired),
      field("schema_version", &R::schema_version, kRequired),
      field("sdk_version", &R::sdk_version, kRequired),
      field("created_by", &R::created_by, kOptional),
      field("checksum", &R::checksum, kOptional)};
};

template <>
struct Table<Input> {
  using R = Input;
  static constexpr std::string_view name = "Input";
  static constexpr std::tuple fields{
      field("name", &R::name, kRequired),
      field("value", &R::value, kRequired),
      field("data_type", &R::data_type, kRequired),
      field("schema_version", &R::schema_version, kDefaulted)};
};

template <>
struct Table<Output> {
  using R = Output;
  static constexpr std::string_view name = "Output";
  static constexpr std::tuple fields{
      field("name", &R::name, kRequired),
      field("value", &R::value, kRequired),
      field("data_type", &R::data_type, kRequired),
      field("confidence", &R::confidence, kOptional),
      field("schema_version", &R::schema_version, kDefaulted)};
};

template <>
struct Table<ModelParameters> {
  using R = ModelParameters;
  static constexpr std::string_view name = "ModelParameters";
  static constexpr std::tuple fields{
      field("model_name", &R::model_name, kRequired),
      field("model_version", &R::model_version, kOptional),
      field("provider", &R::provider, kOptional),
      field("parameters", &R::parameters, kDefaulted),
      field("hyperparameters", &R::hyperparameters, kDefaulted),
      field("weights_hash", &R::weights_hash, kOptional)};
};

template <>
struct Table<ExecutionContext> {
  using R = ExecutionContext;
  static constexpr std::string_view name = "ExecutionContext";
  static constexpr std::tuple fields{
      field("runtime_version", &R::runtime_version, kOptional),
      field("dependencies", &R::dependencies, kDefaulted),
      field("random_seed", &R::random_seed, kOptional),
      field("environment_variables", &R::environment_variables, kDefaulted),
      field("hardware_info", &R::hardware_info, kDefaulted)};
};

template <>
struct Table<HardwareMetadata> {
  using R = HardwareMetadata;
  static constexpr std::string_view name = "HardwareMetadata";
  static constexpr std::tuple fields{
      field("device_type", &R::device_type, kRequired),
      field("device_name", &R::device_name, kRequired),
      field("vram_gb", &R::vram_gb, kRequired),
      field("compute_units", &R::compute_units, kRequired),
      field("provider", &R::provider, kRequired),
      field("metadata", &R::metadata, kDefaulted)};
};

template <>
struct Table<ToolCallMetadata> {
  using R = ToolCallMetadata;
  static constexpr std::string_view name = "ToolCallMetadata";
  static constexpr std::tuple fields{
      field("tool_id", &R::tool_id, kRequired),
      field("tool_name", &R::tool_name, kRequired),
      field("arguments", &R::arguments, kRequired),
      field("result", &R::result, kOptional)};
};

template <>
struct Table<AgentMetadata> {
  using R = AgentMetadata;
  static constexpr std::string_view name = "AgentMetadata";
  static constexpr std::tuple fields{
      field("agent_id", &R::agent_id, kRequired),
      field("role", &R::role, kRequired),
      field("handoff_from", &R::handoff_from, kOptional),
      field("tool_calls", &R::tool_calls, kDefaulted),
      field("metadata", &R::metadata, kDefaulted)};
};

template <>
struct Table<Scorecard> {
  using R = Scorecard;
  static constexpr std::string_view name = "Scorecard";
  static constexpr std::tuple fields{
      field("metrics", &R::metrics, kRequired),
      field("weights", &R::weights, kRequired),
      field("metadata", &R::metadata, kRequired)};
};

template <>
struct Table<ExperimentMetadata> {
  using R = ExperimentMetadata;
  static constexpr std::string_view name = "ExperimentMetadata";
  static constexpr std::tuple fields{
      field("experiment_id", &R::experiment_id, kRequired),
      field("run_index", &R::run_index, kRequired),
      field("total_runs", &R::total_runs, kRequired),
      field("tags", &R::tags, kDefaulted)};
};

template <>
struct Table<DecisionSnapshot> {
  using R = DecisionSnapshot;
  static constexpr std::string_view name = "DecisionSnapshot";
  static constexpr std::tuple fields{
      field("metadata", &R::metadata, kRequired),
      field("context", &R::context, kRequired),
      field("function_name", &R::function_name, kRequired),
      field("module_name", &R::module_name, kOptional),
      field("inputs", &R::inputs, kRequired),
      field("outputs", &R::outputs, kRequired),
      field("model_parameters", &R::model_parameters, kOptional),
      field("execution_time_ms", &R::execution_time_ms, kOptional),
      field("error", &R::error, kOptional),
      field("error_type", &R::error_type, kOptional),
      field("scorecard", &R::scorecard, kOptional),
      field("experiment", &R::experiment, kOptional),
      field("agent", &R::agent, kOptional),
      field("hardware", &R::hardware, kOptional),
      field("tags", &R::tags, kDefaulted)};
};

template <>
struct Table<Snapshot> {
  using R = Snapshot;
  static constexpr std::string_view name = "Snapshot";
  static constexpr std::tuple fields{
      field("metadata", &R::metadata, kRequired),
      field("decisions", &R::decisions, kRequired),
      field("snapshot_type", &R::snapshot_type, kRequired)};
};

}  // namespace quillmere::records::schema
