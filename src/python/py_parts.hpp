#pragma once
// Python classes of the parts of a decision.
#include "binding/class_declaration.hpp"
#include "records/parts.hpp"

namespace quillmere::python {

QUILL_CLASS(records::Scorecard, "Scorecard", "()");
QUILL_CLASS(records::ExperimentMetadata, "ExperimentMetadata", "(experiment_id, run_index, total_runs)");
QUILL_CLASS(records::AgentMetadata, "AgentMetadata", "(agent_id, role)");
QUILL_CLASS(records::ToolCallMetadata, "ToolCallMetadata", "(tool_id, tool_name, arguments)");
QUILL_CLASS(records::HardwareMetadata, "HardwareMetadata", "(device_type, device_name)");
QUILL_CLASS(records::DataRef, "DataRef", "(uri, fingerprint)");
QUILL_CLASS(records::Input, "Input", "(name, value, data_type)");
QUILL_CLASS(records::Output, "Output", "(name, value, data_type)");
QUILL_CLASS(records::ModelParameters, "ModelParameters", "(model_name)");
QUILL_CLASS(records::ExecutionContext, "ExecutionContext", "()");

}  // namespace quillmere::python
