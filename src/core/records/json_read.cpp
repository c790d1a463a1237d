// The readers of the records' JSON form: one Shape per record, listing its
// keys in declaration order with what a missing key gives.
#include "json/typed_read.hpp"
#include "records/json_form.hpp"

namespace quillmere::records {
namespace {

using json::Presence;
using json::Reader;
using json::read_f64;
using json::read_string;

constexpr Presence kRequired = Presence::Required;
constexpr Presence kOptional = Presence::Optional;
constexpr Presence kDefaulted = Presence::Defaulted;

bool read_optional_string(Reader& in, std::optional<std::string>& out) {
  return json::read_optional(in, out, std::string(), read_string);
}

bool read_optional_f64(Reader& in, std::optional<double>& out) {
  return json::read_optional(in, out, 0.0, read_f64);
}

bool read_value(Reader& in, json::Value& out) { return in.read_value(out); }

bool read_string_map(Reader& in, Map<std::string>& out) { return json::read_map(in, out, read_string); }
bool read_value_map(Reader& in, Map<json::Value>& out) { return json::read_map(in, out, read_value); }
bool read_f64_map(Reader& in, Map<double>& out) { return json::read_map(in, out, read_f64); }

bool read_json(Reader& in, SnapshotMetadata& out);
bool read_json(Reader& in, Input& out);
bool read_json(Reader& in, Output& out);
bool read_json(Reader& in, ModelParameters& out);
bool read_json(Reader& in, ExecutionContext& out);
bool read_json(Reader& in, HardwareMetadata& out);
bool read_json(Reader& in, AgentMetadata& out);
bool read_json(Reader& in, ToolCallMetadata& out);
bool read_json(Reader& in, Scorecard& out);
bool read_json(Reader& in, ExperimentMetadata& out);
bool read_json(Reader& in, DecisionSnapshot& out);
bool read_json(Reader& in, Snapshot& out);

// Records as they are before the reader fills them.
Input blank_input() { return Input("", json::Value(), ""); }
Output blank_output() { return Output("", json::Value(), ""); }
ModelParameters blank_model_parameters() { return ModelParameters(""); }
HardwareMetadata blank_hardware() { return HardwareMetadata("", ""); }
AgentMetadata blank_agent() { return AgentMetadata("", ""); }
ToolCallMetadata blank_tool_call() { return ToolCallMetadata("", "", ""); }
ExperimentMetadata blank_experiment() { return ExperimentMetadata("", 0, 0); }

template <class T>
bool read_nested(Reader& in, T& out) { return read_json(in, out); }

// A snapshot type is its variant name as a string, or an object whose only
// member is the name with the value null.
bool read_variant_name(Reader& in, SnapshotType& out) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '"') return in.invalid_type("variant identifier");
  in.eat();
  std::string_view text;
  if (!in.read_string_body(text)) return false;
  auto type = snapshot_type_from_name(text);
  if (!type) {
    in.fail_unplaced("unknown variant `" + std::string(text) + "`, expected one of `Decision`, `Batch`, `Session`");
    in.place_error();
    return false;
  }
  out = *type;
  return true;
}

bool read_unit(Reader& in) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != 'n') return in.invalid_type("unit");
  in.eat();
  return in.read_ident("ull");
}

bool read_snapshot_type(Reader& in, SnapshotType& out) {
  int c = in.peek_token();
  if (c == '"') return read_variant_name(in, out);
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '{') return in.fail_at_peek("expected value");
  if (!in.enter()) return false;
  in.eat();
  bool ok = read_variant_name(in, out) && in.expect_colon() && read_unit(in);
  in.leave();
  if (!ok) return false;
  c = in.peek_token();
  if (c == '}') {
    in.eat();
    return true;
  }
  return in.fail_here(c == Reader::kEnd ? "EOF while parsing an object" : "expected value");
}

constexpr json::Shape<SnapshotMetadata, 6> kMetadataShape{
    "struct SnapshotMetadata", "struct SnapshotMetadata with 6 elements",
    {{{"snapshot_id", kRequired, [](Reader& in, SnapshotMetadata& r) { return json::read_uuid(in, r.snapshot_id); }},
      {"timestamp", kRequired, [](Reader& in, SnapshotMetadata& r) { return json::read_timestamp(in, r.timestamp); }},
      {"schema_version", kRequired, [](Reader& in, SnapshotMetadata& r) { return read_string(in, r.schema_version); }},
      {"sdk_version", kRequired, [](Reader& in, SnapshotMetadata& r) { return read_string(in, r.sdk_version); }},
      {"created_by", kOptional, [](Reader& in, SnapshotMetadata& r) { return read_optional_string(in, r.created_by); }},
      {"checksum", kOptional, [](Reader& in, SnapshotMetadata& r) { return read_optional_string(in, r.checksum); }}}}};

constexpr json::Shape<Input, 4> kInputShape{
    "struct Input", "struct Input with 4 elements",
    {{{"name", kRequired, [](Reader& in, Input& r) { return read_string(in, r.name); }},
      {"value", kRequired, [](Reader& in, Input& r) { return read_value(in, r.value); }},
      {"data_type", kRequired, [](Reader& in, Input& r) { return read_string(in, r.data_type); }},
      {"schema_version", kDefaulted, [](Reader& in, Input& r) { return read_string(in, r.schema_version); }}}}};

constexpr json::Shape<Output, 5> kOutputShape{
    "struct Output", "struct Output with 5 elements",
    {{{"name", kRequired, [](Reader& in, Output& r) { return read_string(in, r.name); }},
      {"value", kRequired, [](Reader& in, Output& r) { return read_value(in, r.value); }},
      {"data_type", kRequired, [](Reader& in, Output& r) { return read_string(in, r.data_type); }},
      {"confidence", kOptional, [](Reader& in, Output& r) { return read_optional_f64(in, r.confidence); }},
      {"schema_version", kDefaulted, [](Reader& in, Output& r) { return read_string(in, r.schema_version); }}}}};

constexpr json::Shape<ModelParameters, 6> kModelParametersShape{
    "struct ModelParameters", "struct ModelParameters with 6 elements",
    {{{"model_name", kRequired, [](Reader& in, ModelParameters& r) { return read_string(in, r.model_name); }},
      {"model_version", kOptional, [](Reader& in, ModelParameters& r) { return read_optional_string(in, r.model_version); }},
      {"provider", kOptional, [](Reader& in, ModelParameters& r) { return read_optional_string(in, r.provider); }},
      {"parameters", kDefaulted, [](Reader& in, ModelParameters& r) { return read_value_map(in, r.parameters); }},
      {"hyperparameters", kDefaulted, [](Reader& in, ModelParameters& r) { return read_value_map(in, r.hyperparameters); }},
      {"weights_hash", kOptional, [](Reader& in, ModelParameters& r) { return read_optional_string(in, r.weights_hash); }}}}};

constexpr json::Shape<ExecutionContext, 5> kContextShape{
    "struct ExecutionContext", "struct ExecutionContext with 5 elements",
    {{{"runtime_version", kOptional, [](Reader& in, ExecutionContext& r) { return read_optional_string(in, r.runtime_version); }},
      {"dependencies", kDefaulted, [](Reader& in, ExecutionContext& r) { return read_string_map(in, r.dependencies); }},
      {"random_seed", kOptional, [](Reader& in, ExecutionContext& r) { return json::read_optional(in, r.random_seed, int64_t{0}, json::read_i64); }},
      {"environment_variables", kDefaulted, [](Reader& in, ExecutionContext& r) { return read_string_map(in, r.environment_variables); }},
      {"hardware_info", kDefaulted, [](Reader& in, ExecutionContext& r) { return read_value_map(in, r.hardware_info); }}}}};

constexpr json::Shape<HardwareMetadata, 6> kHardwareShape{
    "struct HardwareMetadata", "struct HardwareMetadata with 6 elements",
    {{{"device_type", kRequired, [](Reader& in, HardwareMetadata& r) { return read_string(in, r.device_type); }},
      {"device_name", kRequired, [](Reader& in, HardwareMetadata& r) { return read_string(in, r.device_name); }},
      {"vram_gb", kRequired, [](Reader& in, HardwareMetadata& r) { return json::read_f32(in, r.vram_gb); }},
      {"compute_units", kRequired, [](Reader& in, HardwareMetadata& r) { return json::read_u32(in, r.compute_units); }},
      {"provider", kRequired, [](Reader& in, HardwareMetadata& r) { return read_string(in, r.provider); }},
      {"metadata", kDefaulted, [](Reader& in, HardwareMetadata& r) { return read_value_map(in, r.metadata); }}}}};

constexpr json::Shape<ToolCallMetadata, 4> kToolCallShape{
    "struct ToolCallMetadata", "struct ToolCallMetadata with 4 elements",
    {{{"tool_id", kRequired, [](Reader& in, ToolCallMetadata& r) { return read_string(in, r.tool_id); }},
      {"tool_name", kRequired, [](Reader& in, ToolCallMetadata& r) { return read_string(in, r.tool_name); }},
      {"arguments", kRequired, [](Reader& in, ToolCallMetadata& r) { return read_string(in, r.arguments); }},
      {"result", kOptional, [](Reader& in, ToolCallMetadata& r) { return read_optional_string(in, r.result); }}}}};

constexpr json::Shape<AgentMetadata, 5> kAgentShape{
    "struct AgentMetadata", "struct AgentMetadata with 5 elements",
    {{{"agent_id", kRequired, [](Reader& in, AgentMetadata& r) { return read_string(in, r.agent_id); }},
      {"role", kRequired, [](Reader& in, AgentMetadata& r) { return read_string(in, r.role); }},
      {"handoff_from", kOptional, [](Reader& in, AgentMetadata& r) { return read_optional_string(in, r.handoff_from); }},
      {"tool_calls", kDefaulted, [](Reader& in, AgentMetadata& r) { return json::read_list(in, r.tool_calls, blank_tool_call(), read_nested<ToolCallMetadata>); }},
      {"metadata", kDefaulted, [](Reader& in, AgentMetadata& r) { return read_value_map(in, r.metadata); }}}}};

constexpr json::Shape<Scorecard, 3> kScorecardShape{
    "struct Scorecard", "struct Scorecard with 3 elements",
    {{{"metrics", kRequired, [](Reader& in, Scorecard& r) { return read_f64_map(in, r.metrics); }},
      {"weights", kRequired, [](Reader& in, Scorecard& r) { return read_f64_map(in, r.weights); }},
      {"metadata", kRequired, [](Reader& in, Scorecard& r) { return read_value_map(in, r.metadata); }}}}};

constexpr json::Shape<ExperimentMetadata, 4> kExperimentShape{
    "struct ExperimentMetadata", "struct ExperimentMetadata with 4 elements",
    {{{"experiment_id", kRequired, [](Reader& in, ExperimentMetadata& r) { return read_string(in, r.experiment_id); }},
      {"run_index", kRequired, [](Reader& in, ExperimentMetadata& r) { return json::read_u32(in, r.run_index); }},
      {"total_runs", kRequired, [](Reader& in, ExperimentMetadata& r) { return json::read_u32(in, r.total_runs); }},
      {"tags", kDefaulted, [](Reader& in, ExperimentMetadata& r) { return read_string_map(in, r.tags); }}}}};

constexpr json::Shape<DecisionSnapshot, 15> kDecisionShape{
    "struct DecisionSnapshot", "struct DecisionSnapshot with 15 elements",
    {{{"metadata", kRequired, [](Reader& in, DecisionSnapshot& r) { return read_json(in, r.metadata); }},
      {"context", kRequired, [](Reader& in, DecisionSnapshot& r) { return read_json(in, r.context); }},
      {"function_name", kRequired, [](Reader& in, DecisionSnapshot& r) { return read_string(in, r.function_name); }},
      {"module_name", kOptional, [](Reader& in, DecisionSnapshot& r) { return read_optional_string(in, r.module_name); }},
      {"inputs", kRequired, [](Reader& in, DecisionSnapshot& r) { return json::read_list(in, r.inputs, blank_input(), read_nested<Input>); }},
      {"outputs", kRequired, [](Reader& in, DecisionSnapshot& r) { return json::read_list(in, r.outputs, blank_output(), read_nested<Output>); }},
      {"model_parameters", kOptional, [](Reader& in, DecisionSnapshot& r) { return json::read_optional(in, r.model_parameters, blank_model_parameters(), read_nested<ModelParameters>); }},
      {"execution_time_ms", kOptional, [](Reader& in, DecisionSnapshot& r) { return read_optional_f64(in, r.execution_time_ms); }},
      {"error", kOptional, [](Reader& in, DecisionSnapshot& r) { return read_optional_string(in, r.error); }},
      {"error_type", kOptional, [](Reader& in, DecisionSnapshot& r) { return read_optional_string(in, r.error_type); }},
      {"scorecard", kOptional, [](Reader& in, DecisionSnapshot& r) { return json::read_optional(in, r.scorecard, Scorecard(), read_nested<Scorecard>); }},
      {"experiment", kOptional, [](Reader& in, DecisionSnapshot& r) { return json::read_optional(in, r.experiment, blank_experiment(), read_nested<ExperimentMetadata>); }},
      {"agent", kOptional, [](Reader& in, DecisionSnapshot& r) { return json::read_optional(in, r.agent, blank_agent(), read_nested<AgentMetadata>); }},
      {"hardware", kOptional, [](Reader& in, DecisionSnapshot& r) { return json::read_optional(in, r.hardware, blank_hardware(), read_nested<HardwareMetadata>); }},
      {"tags", kDefaulted, [](Reader& in, DecisionSnapshot& r) { return read_string_map(in, r.tags); }}}}};

constexpr json::Shape<Snapshot, 3> kSnapshotShape{
    "struct Snapshot", "struct Snapshot with 3 elements",
    {{{"metadata", kRequired, [](Reader& in, Snapshot& r) { return read_json(in, r.metadata); }},
      {"decisions", kRequired, [](Reader& in, Snapshot& r) { return json::read_list(in, r.decisions, DecisionSnapshot(), read_nested<DecisionSnapshot>); }},
      {"snapshot_type", kRequired, [](Reader& in, Snapshot& r) { return read_snapshot_type(in, r.snapshot_type); }}}}};

bool read_json(Reader& in, SnapshotMetadata& out) { return json::read_record(in, out, kMetadataShape); }
bool read_json(Reader& in, Input& out) { return json::read_record(in, out, kInputShape); }
bool read_json(Reader& in, Output& out) { return json::read_record(in, out, kOutputShape); }
bool read_json(Reader& in, ModelParameters& out) { return json::read_record(in, out, kModelParametersShape); }
bool read_json(Reader& in, ExecutionContext& out) { return json::read_record(in, out, kContextShape); }
bool read_json(Reader& in, HardwareMetadata& out) { return json::read_record(in, out, kHardwareShape); }
bool read_json(Reader& in, AgentMetadata& out) { return json::read_record(in, out, kAgentShape); }
bool read_json(Reader& in, ToolCallMetadata& out) { return json::read_record(in, out, kToolCallShape); }
bool read_json(Reader& in, Scorecard& out) { return json::read_record(in, out, kScorecardShape); }
bool read_json(Reader& in, ExperimentMetadata& out) { return json::read_record(in, out, kExperimentShape); }
bool read_json(Reader& in, DecisionSnapshot& out) { return json::read_record(in, out, kDecisionShape); }
bool read_json(Reader& in, Snapshot& out) { return json::read_record(in, out, kSnapshotShape); }

template <class R>
Result<R, json::ReadError> read_document(std::string_view text) {
  Reader in(text);
  // Read in place and returned by its one name, so that the record is never
  // moved out of a local into the result.
  Result<R, json::ReadError> result;
  if (!read_json(in, *result) || !in.end_document()) result = fail(in.error());
  return result;
}

}  // namespace

Result<DecisionSnapshot, json::ReadError> decision_from_json(std::string_view text) {
  return read_document<DecisionSnapshot>(text);
}

Result<Snapshot, json::ReadError> snapshot_from_json(std::string_view text) {
  return read_document<Snapshot>(text);
}

}  // namespace quillmere::records
