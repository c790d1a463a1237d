#include "py_replay.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"
#include "binding/property_dict.hpp"
#include "py_records.hpp"
#include "py_runtime.hpp"
#include "py_storage.hpp"

namespace quillmere::python {
namespace {

using replay::ReplayEngine;
using replay::ReplayMode;
using replay::ReplayPolicy;
using replay::ReplayResult;
using replay::ReplayStats;

// The engine loads through the core backend of the object it was made from,
// without keeping that Python object.
PyResult<ReplayEngine> make_engine(AnyObject storage) {
  auto backend = core_backend_of(storage.object, "Storage must be SqliteBackend or LakeFSBackend");
  if (!backend) return raised;
  return ReplayEngine(std::make_shared<const replay::BackendSource>(std::move(*backend)));
}

// None leaves the choice to the engine's default mode.
PyResult<std::optional<ReplayMode>> mode_from_text(const std::optional<std::string>& text) {
  if (!text) return std::optional<ReplayMode>();
  auto mode = replay::mode_from_name(*text);
  if (!mode) return raise(PyExc_ValueError, "Invalid replay mode: " + *text);
  return mode;
}

// The batch keeps what replayed, in request order; failed ids drop out
// without a word, which is what callers of replay_batch are promised. Each
// result moves straight from its outcome into its object: a result is large.
PyResult<Ref> block_on_global_replay_batch(runtime::Task<std::vector<replay::ReplayOutcome>> batch) {
  auto outcomes = block_on_global(std::move(batch));
  if (!outcomes) return raised;
  const auto kept = std::count_if(outcomes->begin(), outcomes->end(), [](const auto& o) { return o.has_value(); });
  Ref list = Ref::steal(PyList_New(kept));
  if (!list) return raise_from_interpreter();
  Py_ssize_t at = 0;
  for (auto& outcome : *outcomes) {
    if (!outcome) continue;
    auto item = to_py(std::move(*outcome));
    if (!item) return raised;
    PyList_SetItem(list.get(), at++, item->release());  // steals the reference
  }
  return list;
}

PyResult<std::vector<Ref>> violation_dicts(const std::vector<PolicyViolation>& violations) {
  std::vector<Ref> dicts;
  dicts.reserve(violations.size());
  for (const PolicyViolation& v : violations) {
    auto dict = DictBuilder()
                    .set("rule_name", v.rule_name)
                    .set("field", v.field)
                    .set("expected", v.expected)
                    .set("actual", v.actual)
                    .set("message", v.message)
                    .finish();
    if (!dict) return raised;
    dicts.push_back(std::move(*dict));
  }
  return dicts;
}

// ---- engine methods ----------------------------------------------------------

PyResult<ReplayResult> replay_one(const ReplayEngine& engine, std::string snapshot_id,
                                  std::optional<std::string> mode) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  return block_on_global(engine.replay(std::move(snapshot_id), *parsed));
}

PyResult<ReplayResult> replay_with_policy(const ReplayEngine& engine, std::string snapshot_id,
                                          const ReplayPolicy& policy, std::optional<std::string> mode) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  return block_on_global(engine.replay_with_policy(std::move(snapshot_id), policy, *parsed));
}

PyResult<Ref> replay_batch(const ReplayEngine& engine, std::vector<std::string> snapshot_ids,
                                                 std::optional<std::string> mode, std::optional<Size> max_concurrent) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  return block_on_global_replay_batch(
      engine.replay_batch(std::move(snapshot_ids), *parsed, max_concurrent ? max_concurrent->value : 4));
}

PyResult<std::vector<Ref>> validate(const ReplayEngine& engine, std::string snapshot_id, const ReplayPolicy& policy) {
  auto violations = block_on_global(engine.validate(std::move(snapshot_id), policy));
  if (!violations) return raised;
  return violation_dicts(*violations);
}

PyResult<ReplayStats> get_replay_stats(const ReplayEngine& engine, std::vector<std::string> snapshot_ids) {
  return block_on_global(engine.get_replay_stats(std::move(snapshot_ids)));
}

std::string_view default_mode(const ReplayEngine& engine) { return replay::mode_name(engine.default_mode()); }
std::string engine_repr(const ReplayEngine&) { return "ReplayEngine()"; }

// ---- policy ----------------------------------------------------------------

const std::string& policy_name(const ReplayPolicy& policy) { return policy.name; }
size_t rule_count(const ReplayPolicy& policy) { return policy.rules.size(); }
std::string policy_repr(const ReplayPolicy& policy) { return policy.representation(); }

// ---- results ---------------------------------------------------------------

std::string_view status(const ReplayResult& result) { return replay::status_name(result.status); }
PyResult<std::vector<Ref>> policy_violations(const ReplayResult& result) {
  return violation_dicts(result.policy_violations);
}
std::string result_repr(const ReplayResult& result) { return result.representation(); }

// "replay_output" only when there is one: a null output is present as None.
PyResult<Ref> result_to_dict(const ReplayResult& result) {
  DictBuilder dict;
  dict.set("status", status(result)).set("outputs_match", result.outputs_match);
  dict.set("execution_time_ms", result.execution_time_ms);
  if (result.replay_output) dict.set("replay_output", *result.replay_output);
  auto built = dict.finish();
  if (!built) return raised;
  auto violations = to_py(policy_violations(result));
  if (!violations) return raised;
  if (PyDict_SetItemString(built->get(), "policy_violations", violations->get()) < 0) return raise_from_interpreter();
  return built;
}

double success_rate(const ReplayStats& stats) { return stats.success_rate(); }
std::string stats_repr(const ReplayStats& stats) { return stats.representation(); }

}  // namespace

// ---- ReplayEngine ----------------------------------------------------------

ClassSlots ClassInfo<ReplayEngine>::slots() {
  static PyMethodDef methods[] = {
      with_doc(method<"replay", &replay_one, "snapshot_id", "mode">(), "Replay a snapshot"),
      with_doc(method<"replay_with_policy", &replay_with_policy, "snapshot_id", "policy", "mode">(),
               "Replay with policy validation"),
      with_doc(method<"replay_batch", &replay_batch, "snapshot_ids", "mode", "max_concurrent">(),
               "Batch replay multiple snapshots"),
      with_doc(method<"validate", &validate, "snapshot_id", "policy">(), "Validate snapshot against policy"),
      with_doc(method<"get_replay_stats", &get_replay_stats, "snapshot_ids">(), "Get replay statistics"),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"default_mode", &default_mode, "Get default replay mode">(),
                                     end_of_properties()};
  return {.tp_new = &constructor<&make_engine, "storage">,
          .repr = &representation<&engine_repr>,
          .methods = methods,
          .properties = properties};
}

// ---- ReplayPolicy ----------------------------------------------------------

ClassSlots ClassInfo<ReplayPolicy>::slots() {
  static PyMethodDef methods[] = {
      with_doc(builder<"with_exact_match", &ReplayPolicy::with_exact_match, "field">(), "Add exact match rule"),
      with_doc(builder<"with_similarity_threshold", &ReplayPolicy::with_similarity_threshold, "field", "threshold">(),
               "Add similarity threshold rule"),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"name", &policy_name, "Get policy name">(),
                                     property<"rule_count", &rule_count, "Get number of rules">(), end_of_properties()};
  return {.tp_new = constructor_of<ReplayPolicy(std::string), "name">,
          .repr = &representation<&policy_repr>,
          .methods = methods,
          .properties = properties};
}

// ---- ReplayResult ----------------------------------------------------------

ClassSlots ClassInfo<ReplayResult>::slots() {
  static PyMethodDef methods[] = {with_doc(method<"to_dict", &result_to_dict>(), "Convert to dictionary"),
                                  end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"status", &status, "Get replay status">(),
      property<"original_snapshot", &ReplayResult::original_snapshot, "Get original snapshot">(),
      property<"outputs_match", &ReplayResult::outputs_match, "Check if outputs match">(),
      property<"execution_time_ms", &ReplayResult::execution_time_ms, "Get execution time in milliseconds">(),
      property<"policy_violations", &policy_violations, "Get policy violations">(),
      property<"replay_output", &ReplayResult::replay_output, "Get replay output">(),
      end_of_properties()};
  return {.repr = &representation<&result_repr>, .methods = methods, .properties = properties};
}

// ---- ReplayStats -----------------------------------------------------------

ClassSlots ClassInfo<ReplayStats>::slots() {
  static PyMethodDef methods[] = {properties_to_dict("Convert to dictionary"), end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"total_replays", &ReplayStats::total_replays, "Get total replays">(),
      property<"successful_replays", &ReplayStats::successful_replays, "Get successful replays">(),
      property<"failed_replays", &ReplayStats::failed_replays, "Get failed replays">(),
      property<"exact_matches", &ReplayStats::exact_matches, "Get exact matches">(),
      property<"mismatches", &ReplayStats::mismatches, "Get mismatches">(),
      property<"average_execution_time_ms", &ReplayStats::average_execution_time_ms, "Get average execution time">(),
      property<"total_execution_time_ms", &ReplayStats::total_execution_time_ms, "Get total execution time">(),
      property<"success_rate", &success_rate, "Get success rate">(),
      end_of_properties()};
  return {.repr = &representation<&stats_repr>, .methods = methods, .properties = properties};
}

}  // namespace quillmere::python
