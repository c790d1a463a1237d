#include "parts.hpp"

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"

namespace quillmere::python {
namespace {

using namespace records;

// The stored value as a Python object; None when it cannot be made.
Ref value_or_none(const json::Value& value) {
  auto object = json_value_to_py(value);
  if (!object) {
    PyErr_Clear();
    return Ref::borrow(Py_None);
  }
  return std::move(*object);
}
Ref input_value(const Input& input) { return value_or_none(input.value); }
Ref output_value(const Output& output) { return value_or_none(output.value); }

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

Input make_input(std::string name, json::Value value, std::string data_type) {
  return Input(std::move(name), std::move(value), std::move(data_type));
}
Output make_output(std::string name, json::Value value, std::string data_type) {
  return Output(std::move(name), std::move(value), std::move(data_type));
}
ModelParameters make_model_parameters(std::string model_name) { return ModelParameters(std::move(model_name)); }
ExecutionContext make_execution_context() { return ExecutionContext(); }
HardwareMetadata make_hardware(std::string device_type, std::string device_name) {
  return HardwareMetadata(std::move(device_type), std::move(device_name));
}
AgentMetadata make_agent(std::string agent_id, std::string role) {
  return AgentMetadata(std::move(agent_id), std::move(role));
}
ToolCallMetadata make_tool_call(std::string tool_id, std::string tool_name, std::string arguments) {
  return ToolCallMetadata(std::move(tool_id), std::move(tool_name), std::move(arguments));
}
Scorecard make_scorecard() { return Scorecard(); }
ExperimentMetadata make_experiment(std::string experiment_id, uint32_t run_index, uint32_t total_runs) {
  return ExperimentMetadata(std::move(experiment_id), run_index, total_runs);
}
DataRef make_data_ref(std::string uri, std::string fingerprint) {
  return DataRef(std::move(uri), std::move(fingerprint));
}

}  // namespace

// ---- Input -------------------------------------------------------------------

PyObject* ClassInfo<Input>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_input, "name", "value", "data_type">(t, a, k);
}
PyMethodDef* ClassInfo<Input>::methods() {
  static PyMethodDef table[] = {method<"to_dict", &input_to_dict>(), end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<Input>::properties() {
  static PyGetSetDef table[] = {property<"name", &Input::name>(), property<"value", &input_value>(),
                                property<"data_type", &Input::data_type>(), end_of_properties()};
  return table;
}

// ---- Output ------------------------------------------------------------------

PyObject* ClassInfo<Output>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_output, "name", "value", "data_type">(t, a, k);
}
PyMethodDef* ClassInfo<Output>::methods() {
  static PyMethodDef table[] = {builder<"with_confidence", &Output::with_confidence, "confidence">(),
                                method<"to_dict", &output_to_dict>(), end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<Output>::properties() {
  static PyGetSetDef table[] = {property<"name", &Output::name>(), property<"value", &output_value>(),
                                property<"data_type", &Output::data_type>(),
                                property<"confidence", &Output::confidence>(), end_of_properties()};
  return table;
}

// ---- ModelParameters -----------------------------------------------------------

PyObject* ClassInfo<ModelParameters>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_model_parameters, "model_name">(t, a, k);
}
PyMethodDef* ClassInfo<ModelParameters>::methods() {
  static PyMethodDef table[] = {builder<"with_provider", &ModelParameters::with_provider, "provider">(),
                                builder<"with_parameter", &ModelParameters::with_parameter, "key", "value">(),
                                end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ModelParameters>::properties() {
  static PyGetSetDef table[] = {property<"model_name", &ModelParameters::model_name>(),
                                property<"provider", &ModelParameters::provider>(),
                                property<"parameters", &ModelParameters::parameters>(), end_of_properties()};
  return table;
}

// ---- ExecutionContext ------------------------------------------------------------

PyObject* ClassInfo<ExecutionContext>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_execution_context>(t, a, k);
}
PyMethodDef* ClassInfo<ExecutionContext>::methods() {
  static PyMethodDef table[] = {
      builder<"with_runtime_version", &ExecutionContext::with_runtime_version, "version">(),
      builder<"with_dependency", &ExecutionContext::with_dependency, "name", "version">(),
      builder<"with_random_seed", &ExecutionContext::with_random_seed, "seed">(),
      builder<"with_env_var", &ExecutionContext::with_env_var, "key", "value">(),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ExecutionContext>::properties() {
  static PyGetSetDef table[] = {property<"runtime_version", &ExecutionContext::runtime_version>(),
                                property<"dependencies", &ExecutionContext::dependencies>(),
                                property<"random_seed", &ExecutionContext::random_seed>(),
                                property<"environment_variables", &ExecutionContext::environment_variables>(),
                                end_of_properties()};
  return table;
}

// ---- HardwareMetadata ----------------------------------------------------------

PyObject* ClassInfo<HardwareMetadata>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_hardware, "device_type", "device_name">(t, a, k);
}
PyMethodDef* ClassInfo<HardwareMetadata>::methods() {
  static PyMethodDef table[] = {builder<"with_provider", &HardwareMetadata::with_provider, "provider">(),
                                builder<"with_vram", &HardwareMetadata::with_vram, "vram_gb">(), end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<HardwareMetadata>::properties() { return nullptr; }

// ---- AgentMetadata ---------------------------------------------------------------

PyObject* ClassInfo<AgentMetadata>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_agent, "agent_id", "role">(t, a, k);
}
PyMethodDef* ClassInfo<AgentMetadata>::methods() {
  static PyMethodDef table[] = {builder<"with_handoff", &AgentMetadata::with_handoff, "from">(),
                                builder<"add_tool_call", &AgentMetadata::add_tool_call, "tool_call">(),
                                end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<AgentMetadata>::properties() { return nullptr; }

// ---- ToolCallMetadata ------------------------------------------------------------

PyObject* ClassInfo<ToolCallMetadata>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_tool_call, "tool_id", "tool_name", "arguments">(t, a, k);
}
PyMethodDef* ClassInfo<ToolCallMetadata>::methods() {
  static PyMethodDef table[] = {builder<"with_result", &ToolCallMetadata::with_result, "result">(), end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ToolCallMetadata>::properties() { return nullptr; }

// ---- Scorecard ---------------------------------------------------------------------

PyObject* ClassInfo<Scorecard>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_scorecard>(t, a, k);
}
PyMethodDef* ClassInfo<Scorecard>::methods() {
  static PyMethodDef table[] = {builder<"add_score", &Scorecard::add_score, "name", "value", "weight">(),
                                end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<Scorecard>::properties() {
  static PyGetSetDef table[] = {property<"composite_score", &composite_score>(), end_of_properties()};
  return table;
}

// ---- ExperimentMetadata ------------------------------------------------------------

PyObject* ClassInfo<ExperimentMetadata>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_experiment, "experiment_id", "run_index", "total_runs">(t, a, k);
}
PyMethodDef* ClassInfo<ExperimentMetadata>::methods() { return nullptr; }
PyGetSetDef* ClassInfo<ExperimentMetadata>::properties() { return nullptr; }

// ---- DataRef -------------------------------------------------------------------------

PyObject* ClassInfo<DataRef>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_data_ref, "uri", "fingerprint">(t, a, k);
}
PyMethodDef* ClassInfo<DataRef>::methods() {
  static PyMethodDef table[] = {builder<"with_version", &DataRef::with_version, "version">(), end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<DataRef>::properties() { return nullptr; }

}  // namespace quillmere::python
