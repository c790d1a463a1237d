#include "py_records.hpp"

#include "binding/methods.hpp"
#include "py_parts.hpp"

namespace quillmere::python {
namespace {

using namespace records;

PyResult<Snapshot> make_snapshot(std::optional<std::string> type_name) {
  if (!type_name) return Snapshot(SnapshotType::Decision);
  static constexpr std::pair<std::string_view, SnapshotType> kTypes[] = {
      {"decision", SnapshotType::Decision}, {"batch", SnapshotType::Batch}, {"session", SnapshotType::Session}};
  for (auto [text, type] : kTypes) {
    if (*type_name == text) return Snapshot(type);
  }
  return raise(PyExc_ValueError,
               "Invalid snapshot type: '" + *type_name + "'. Use 'decision', 'batch', or 'session'.");
}

const char* snapshot_type_text(const Snapshot& snapshot) {
  switch (snapshot.snapshot_type) {
    case SnapshotType::Decision: return "decision";
    case SnapshotType::Batch: return "batch";
    case SnapshotType::Session: return "session";
  }
  return "decision";
}

}  // namespace

// ---- DecisionSnapshot ----------------------------------------------------------

ClassSlots ClassInfo<DecisionSnapshot>::slots() {
  static PyMethodDef methods[] = {
      builder<"add_input", &DecisionSnapshot::add_input, "input">(),
      builder<"add_output", &DecisionSnapshot::add_output, "output">(),
      builder<"with_model_parameters", &DecisionSnapshot::with_model_parameters, "params">(),
      builder<"with_scorecard", &DecisionSnapshot::with_scorecard, "scorecard">(),
      builder<"with_agent", &DecisionSnapshot::with_agent, "agent">(),
      builder<"with_hardware", &DecisionSnapshot::with_hardware, "hardware">(),
      builder<"add_tag", &DecisionSnapshot::add_tag, "key", "value">(),
      builder<"with_module", &DecisionSnapshot::with_module, "module">(),
      builder<"with_execution_time", &DecisionSnapshot::with_execution_time, "ms">(),
      builder<"with_error", &DecisionSnapshot::with_error, "error", "error_type">(),
      method<"fingerprint", &DecisionSnapshot::fingerprint>(),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"function_name", &DecisionSnapshot::function_name>(),
                                     property<"module_name", &DecisionSnapshot::module_name>(),
                                     property<"execution_time_ms", &DecisionSnapshot::execution_time_ms>(),
                                     property<"inputs", &DecisionSnapshot::inputs>(),
                                     property<"outputs", &DecisionSnapshot::outputs>(),
                                     property<"tags", &DecisionSnapshot::tags>(),
                                     end_of_properties()};
  return {.tp_new = constructor_of<DecisionSnapshot(std::string), "function_name">,
          .methods = methods,
          .properties = properties};
}

// ---- Snapshot --------------------------------------------------------------------

ClassSlots ClassInfo<Snapshot>::slots() {
  static PyMethodDef methods[] = {builder<"add_decision", &Snapshot::add_decision, "decision">(), end_of_methods()};
  static PyGetSetDef properties[] = {property<"snapshot_type", &snapshot_type_text>(),
                                     property<"decisions", &Snapshot::decisions>(), end_of_properties()};
  return {.tp_new = &constructor<&make_snapshot, "snapshot_type">, .methods = methods, .properties = properties};
}

// ---- SnapshotQuery -------------------------------------------------------------

ClassSlots ClassInfo<SnapshotQuery>::slots() {
  static PyMethodDef methods[] = {builder<"with_function_name", &SnapshotQuery::with_function_name, "name">(),
                                  builder<"with_module_name", &SnapshotQuery::with_module_name, "name">(),
                                  builder<"with_limit", &SnapshotQuery::with_limit, "limit">(),
                                  builder<"with_offset", &SnapshotQuery::with_offset, "offset">(),
                                  builder<"with_tag", &SnapshotQuery::with_tag, "key", "value">(),
                                  end_of_methods()};
  return {.tp_new = constructor_of<SnapshotQuery()>,
          .repr = &representation<&SnapshotQuery::representation>,
          .methods = methods};
}

}  // namespace quillmere::python
