#pragma once
// Records with fixed identities for the byte-exact tests.
#include "records/snapshot.hpp"

namespace quillmere::records::testing {

inline constexpr const char* kSampleId = "67e55044-10b1-426f-9247-bb680e5fe0c8";
inline constexpr int64_t kSampleSeconds = 1735787045;  // 2025-01-02T03:04:05Z

// The metadata of a fresh record, with the id and time pinned.
inline SnapshotMetadata sample_metadata() {
  SnapshotMetadata m = SnapshotMetadata::fresh();
  m.snapshot_id = *Uuid::parse(kSampleId);
  m.timestamp = {kSampleSeconds, 0};
  return m;
}

// A decision as its constructor makes it, before the first checksum.
inline DecisionSnapshot fresh_decision(std::string function_name = "f") {
  DecisionSnapshot d(std::move(function_name));
  d.metadata = sample_metadata();
  return d;
}

// Every part present and filled, texts that need escapes, maps out of order.
inline DecisionSnapshot filled_decision() {
  DecisionSnapshot d = fresh_decision("score\n\"x\"");
  d.metadata.timestamp.nanoseconds = 120'000'000;
  d.metadata.created_by = "ci";
  d.metadata.checksum = "abc";
  d.context.with_runtime_version("3.11");
  d.context.with_dependency("numpy", "1.26");
  d.context.with_random_seed(-5);
  d.context.with_env_var("HOME", "/h");
  d.context.hardware_info.emplace("cores", uint64_t{8});
  d.module_name = "m";
  json::Object value;
  value.emplace("b", uint64_t{1});
  value.emplace("a", "t\x01");
  d.inputs.emplace_back("prompt", value, "dict");
  Output label("label", "yes", "str");
  label.with_confidence(0.75);
  d.outputs.push_back(label);
  d.outputs.emplace_back("n", 2.0, "float");
  ModelParameters model("gpt-4o");
  model.with_provider("openai");
  model.with_parameter("temperature", 0.7);
  model.with_parameter("max_tokens", uint64_t{256});
  d.model_parameters = model;
  d.execution_time_ms = 12.5;
  d.error = "boom";
  Scorecard card;
  card.add_score("acc", 0.9, 2.0);
  d.scorecard = card;
  ExperimentMetadata experiment("exp", 1, 3);
  experiment.tags.emplace("arm", "b");
  d.experiment = experiment;
  AgentMetadata agent("a1", "planner");
  agent.with_handoff("a0");
  ToolCallMetadata call("t1", "search", "{\"q\":1}");
  call.with_result("ok");
  agent.add_tool_call(call);
  d.agent = agent;
  HardwareMetadata hardware("gpu", "a100");
  hardware.with_vram(24.5f);
  hardware.compute_units = 108;
  d.hardware = hardware;
  d.tags.emplace("z", "1");
  d.tags.emplace("a", "2");
  return d;
}

}  // namespace quillmere::records::testing
