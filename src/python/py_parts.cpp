#include "py_parts.hpp"

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"

namespace quillmere::python {
namespace {

using namespace records;

Ref input_value(const Input& input) { return json_value_or_none(input.value); }
Ref output_value(const Output& output) { return json_value_or_none(output.value); }

PyResult<Ref> input_to_dict(const Input& input) {
  return DictBuilder().set("name", input.name).set("value", input.value).set("data_type", input.data_type).finish();
}

PyResult<Ref> output_to_dict(const Output& output) {
  return DictBuilder()
      .set("name", output.name)
      .set("value", output.value)
      .set("data_type", output.data_type)
      .set("confidence", output.confidence)
      .finish();
}

double composite_score(const Scorecard& card) { return card.composite_score(); }

}  // namespace

ClassSlots ClassInfo<Input>::slots() {
  static PyMethodDef methods[] = {method<"to_dict", &input_to_dict>(), end_of_methods()};
  static PyGetSetDef properties[] = {property<"name", &Input::name>(), property<"value", &input_value>(),
                                     property<"data_type", &Input::data_type>(), end_of_properties()};
  return {.tp_new = constructor_of<Input(std::string, json::Value, std::string), "name", "value", "data_type">,
          .methods = methods,
          .properties = properties};
}

ClassSlots ClassInfo<Output>::slots() {
  static PyMethodDef methods[] = {builder<"with_confidence", &Output::with_confidence, "confidence">(),
                                  method<"to_dict", &output_to_dict>(), end_of_methods()};
  static PyGetSetDef properties[] = {property<"name", &Output::name>(), property<"value", &output_value>(),
                                     property<"data_type", &Output::data_type>(),
                                     property<"confidence", &Output::confidence>(), end_of_properties()};
  return {.tp_new = constructor_of<Output(std::string, json::Value, std::string), "name", "value", "data_type">,
          .methods = methods,
          .properties = properties};
}

ClassSlots ClassInfo<ModelParameters>::slots() {
  static PyMethodDef methods[] = {builder<"with_provider", &ModelParameters::with_provider, "provider">(),
                                  builder<"with_parameter", &ModelParameters::with_parameter, "key", "value">(),
                                  end_of_methods()};
  static PyGetSetDef properties[] = {property<"model_name", &ModelParameters::model_name>(),
                                     property<"provider", &ModelParameters::provider>(),
                                     property<"parameters", &ModelParameters::parameters>(), end_of_properties()};
  return {.tp_new = constructor_of<ModelParameters(std::string), "model_name">,
          .methods = methods,
          .properties = properties};
}

ClassSlots ClassInfo<ExecutionContext>::slots() {
  static PyMethodDef methods[] = {
      builder<"with_runtime_version", &ExecutionContext::with_runtime_version, "version">(),
      builder<"with_dependency", &ExecutionContext::with_dependency, "name", "version">(),
      builder<"with_random_seed", &ExecutionContext::with_random_seed, "seed">(),
      builder<"with_env_var", &ExecutionContext::with_env_var, "key", "value">(),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"runtime_version", &ExecutionContext::runtime_version>(),
                                     property<"dependencies", &ExecutionContext::dependencies>(),
                                     property<"random_seed", &ExecutionContext::random_seed>(),
                                     property<"environment_variables", &ExecutionContext::environment_variables>(),
                                     end_of_properties()};
  return {.tp_new = constructor_of<ExecutionContext()>, .methods = methods, .properties = properties};
}

ClassSlots ClassInfo<HardwareMetadata>::slots() {
  static PyMethodDef methods[] = {builder<"with_provider", &HardwareMetadata::with_provider, "provider">(),
                                  builder<"with_vram", &HardwareMetadata::with_vram, "vram_gb">(), end_of_methods()};
  return {.tp_new = constructor_of<HardwareMetadata(std::string, std::string), "device_type", "device_name">,
          .methods = methods};
}

ClassSlots ClassInfo<AgentMetadata>::slots() {
  static PyMethodDef methods[] = {builder<"with_handoff", &AgentMetadata::with_handoff, "from">(),
                                  builder<"add_tool_call", &AgentMetadata::add_tool_call, "tool_call">(),
                                  end_of_methods()};
  return {.tp_new = constructor_of<AgentMetadata(std::string, std::string), "agent_id", "role">, .methods = methods};
}

ClassSlots ClassInfo<ToolCallMetadata>::slots() {
  static PyMethodDef methods[] = {builder<"with_result", &ToolCallMetadata::with_result, "result">(),
                                  end_of_methods()};
  return {.tp_new = constructor_of<ToolCallMetadata(std::string, std::string, std::string), "tool_id", "tool_name",
                                   "arguments">,
          .methods = methods};
}

ClassSlots ClassInfo<Scorecard>::slots() {
  static PyMethodDef methods[] = {builder<"add_score", &Scorecard::add_score, "name", "value", "weight">(),
                                  end_of_methods()};
  static PyGetSetDef properties[] = {property<"composite_score", &composite_score>(), end_of_properties()};
  return {.tp_new = constructor_of<Scorecard()>, .methods = methods, .properties = properties};
}

ClassSlots ClassInfo<ExperimentMetadata>::slots() {
  return {.tp_new = constructor_of<ExperimentMetadata(std::string, uint32_t, uint32_t), "experiment_id", "run_index",
                                   "total_runs">};
}

ClassSlots ClassInfo<DataRef>::slots() {
  static PyMethodDef methods[] = {builder<"with_version", &DataRef::with_version, "version">(), end_of_methods()};
  return {.tp_new = constructor_of<DataRef(std::string, std::string), "uri", "fingerprint">, .methods = methods};
}

}  // namespace quillmere::python
