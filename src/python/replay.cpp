#include "replay.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"
#include "binding/module_add.hpp"
#include "records.hpp"
#include "runtime.hpp"
#include "storage.hpp"
#include "tools.hpp"

namespace quillmere::python {
namespace {

using replay::ReplayEngine;
using replay::ReplayMode;
using replay::ReplayPolicy;
using replay::ReplayResult;
using replay::ReplayStats;

// The engine loads through the storage of the backend object it was made
// from (see StorageHandle), without keeping that Python object.
class HandleSource final : public replay::DecisionSource {
 public:
  explicit HandleSource(StorageHandle handle) : handle_(std::move(handle)) {}
  storage::StorageTask<records::DecisionSnapshot> load_decision(std::string decision_id) const override {
    return handle_.load_decision(std::move(decision_id));
  }
  std::optional<storage::StorageResult<records::DecisionSnapshot>> load_decision_blocking(
      const std::string& decision_id) const override {
    return handle_.load_decision_blocking(decision_id);
  }

 private:
  StorageHandle handle_;
};

PyResult<ReplayEngine> make_engine(AnyObject storage) {
  auto sqlite_type = type_object<storage::SqliteBackend>();
  if (!sqlite_type) return raised;
  if (PyObject_TypeCheck(storage.object, *sqlite_type)) {
    auto sqlite = borrow_shared<storage::SqliteBackend>(storage.object);
    if (!sqlite) return raised;
    return ReplayEngine(std::make_shared<HandleSource>(StorageHandle::sqlite(**sqlite)));
  }
  auto lakefs_type = type_object<storage::LakeFSBackend>();
  if (!lakefs_type) return raised;
  if (PyObject_TypeCheck(storage.object, *lakefs_type)) {
    auto lakefs = borrow_shared<storage::LakeFSBackend>(storage.object);
    if (!lakefs) return raised;
    return ReplayEngine(std::make_shared<HandleSource>(StorageHandle::lakefs(**lakefs)));
  }
  return raise(PyExc_TypeError, "Storage must be SqliteBackend or LakeFSBackend");
}

// None leaves the choice to the engine's default mode.
PyResult<std::optional<ReplayMode>> mode_from_text(const std::optional<std::string>& text) {
  if (!text) return std::optional<ReplayMode>();
  auto mode = replay::mode_from_name(*text);
  if (!mode) return raise(PyExc_ValueError, "Invalid replay mode: " + *text);
  return mode;
}

// Runs an operation that has no error of its own on GlobalRuntime.
template <class T>
PyResult<T> block_on_global_plain(runtime::Task<T> operation) {
  auto runtime = require_global_runtime();
  if (!runtime) return raised;
  auto outcome = (*runtime)->block_on(std::move(operation));
  if (!outcome) return raise_task_failure(outcome.error());
  return std::move(*outcome);
}

// The batch keeps what replayed, in request order; failed ids drop out
// without a word, which is what callers of replay_batch are promised. Each
// result moves straight from its outcome into its object: a result is large.
PyResult<Ref> block_on_global_replay_batch(runtime::Task<std::vector<replay::ReplayOutcome>> batch) {
  auto outcomes = block_on_global_plain(std::move(batch));
  if (!outcomes) return raised;
  const auto kept = std::count_if(outcomes->begin(), outcomes->end(), [](const auto& o) { return o.has_value(); });
  Ref list = Ref::steal(PyList_New(kept));
  if (!list) return raise_from_interpreter();
  Py_ssize_t at = 0;
  for (auto& outcome : *outcomes) {
    if (!outcome) continue;
    auto item = to_py(std::move(*outcome));
    if (!item) return raised;
    PyList_SetItem(list.get(), at++, *item);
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

// ---- engine methods: each works on a copy that shares the storage ----------

PyResult<ReplayResult> replay_one(const ReplayEngine& engine, std::string snapshot_id,
                                  std::optional<std::string> mode) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  ReplayEngine copy = engine;
  return block_on_global(copy.replay(std::move(snapshot_id), *parsed));
}

PyResult<ReplayResult> replay_with_policy(const ReplayEngine& engine, std::string snapshot_id,
                                          const ReplayPolicy& policy, std::optional<std::string> mode) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  ReplayEngine copy = engine;
  return block_on_global(copy.replay_with_policy(std::move(snapshot_id), policy, *parsed));
}

PyResult<Ref> replay_batch(const ReplayEngine& engine, std::vector<std::string> snapshot_ids,
                                                 std::optional<std::string> mode, std::optional<Size> max_concurrent) {
  auto parsed = mode_from_text(mode);
  if (!parsed) return raised;
  ReplayEngine copy = engine;
  return block_on_global_replay_batch(
      copy.replay_batch(std::move(snapshot_ids), *parsed, max_concurrent ? max_concurrent->value : 4));
}

PyResult<std::vector<Ref>> validate(const ReplayEngine& engine, std::string snapshot_id, const ReplayPolicy& policy) {
  ReplayEngine copy = engine;
  auto violations = block_on_global(copy.validate(std::move(snapshot_id), policy));
  if (!violations) return raised;
  return violation_dicts(*violations);
}

PyResult<ReplayStats> get_replay_stats(const ReplayEngine& engine, std::vector<std::string> snapshot_ids) {
  ReplayEngine copy = engine;
  return block_on_global_plain(copy.get_replay_stats(std::move(snapshot_ids)));
}

std::string_view default_mode(const ReplayEngine& engine) { return replay::mode_name(engine.default_mode()); }
std::string engine_repr(const ReplayEngine&) { return "ReplayEngine()"; }

// ---- policy ----------------------------------------------------------------

ReplayPolicy make_policy(std::string name) { return ReplayPolicy(std::move(name)); }
const std::string& policy_name(const ReplayPolicy& policy) { return policy.name; }
uint64_t rule_count(const ReplayPolicy& policy) { return policy.rules.size(); }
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
  Ref list = Ref::steal(*violations);
  if (PyDict_SetItemString(built->get(), "policy_violations", list.get()) < 0) return raise_from_interpreter();
  return built;
}

double success_rate(const ReplayStats& stats) { return stats.success_rate(); }
std::string stats_repr(const ReplayStats& stats) { return stats.representation(); }

PyResult<Ref> stats_to_dict(const ReplayStats& s) {
  return DictBuilder()
      .set("total_replays", s.total_replays)
      .set("successful_replays", s.successful_replays)
      .set("failed_replays", s.failed_replays)
      .set("exact_matches", s.exact_matches)
      .set("mismatches", s.mismatches)
      .set("average_execution_time_ms", s.average_execution_time_ms)
      .set("total_execution_time_ms", s.total_execution_time_ms)
      .set("success_rate", s.success_rate())
      .finish();
}

}  // namespace

// ---- ReplayEngine ----------------------------------------------------------

PyObject* ClassInfo<ReplayEngine>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_engine, "storage">(t, a, k);
}
PyMethodDef* ClassInfo<ReplayEngine>::methods() {
  static PyMethodDef table[] = {
      with_doc(method<"replay", &replay_one, "snapshot_id", "mode">(), "Replay a snapshot"),
      with_doc(method<"replay_with_policy", &replay_with_policy, "snapshot_id", "policy", "mode">(),
               "Replay with policy validation"),
      with_doc(method<"replay_batch", &replay_batch, "snapshot_ids", "mode", "max_concurrent">(),
               "Batch replay multiple snapshots"),
      with_doc(method<"validate", &validate, "snapshot_id", "policy">(), "Validate snapshot against policy"),
      with_doc(method<"get_replay_stats", &get_replay_stats, "snapshot_ids">(), "Get replay statistics"),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ReplayEngine>::properties() {
  static PyGetSetDef table[] = {property<"default_mode", &default_mode, "Get default replay mode">(),
                                end_of_properties()};
  return table;
}
PyObject* ClassInfo<ReplayEngine>::repr(PyObject* self) { return representation<&engine_repr>(self); }

// ---- ReplayPolicy ----------------------------------------------------------

PyObject* ClassInfo<ReplayPolicy>::tp_new(PyTypeObject* t, PyObject* a, PyObject* k) {
  return constructor<&make_policy, "name">(t, a, k);
}
PyMethodDef* ClassInfo<ReplayPolicy>::methods() {
  static PyMethodDef table[] = {
      with_doc(builder<"with_exact_match", &ReplayPolicy::with_exact_match, "field">(), "Add exact match rule"),
      with_doc(builder<"with_similarity_threshold", &ReplayPolicy::with_similarity_threshold, "field", "threshold">(),
               "Add similarity threshold rule"),
      end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ReplayPolicy>::properties() {
  static PyGetSetDef table[] = {property<"name", &policy_name, "Get policy name">(),
                                property<"rule_count", &rule_count, "Get number of rules">(), end_of_properties()};
  return table;
}
PyObject* ClassInfo<ReplayPolicy>::repr(PyObject* self) { return representation<&policy_repr>(self); }

// ---- ReplayResult ----------------------------------------------------------

PyMethodDef* ClassInfo<ReplayResult>::methods() {
  static PyMethodDef table[] = {with_doc(method<"to_dict", &result_to_dict>(), "Convert to dictionary"),
                                end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ReplayResult>::properties() {
  static PyGetSetDef table[] = {
      property<"status", &status, "Get replay status">(),
      property<"original_snapshot", &ReplayResult::original_snapshot, "Get original snapshot">(),
      property<"outputs_match", &ReplayResult::outputs_match, "Check if outputs match">(),
      property<"execution_time_ms", &ReplayResult::execution_time_ms, "Get execution time in milliseconds">(),
      property<"policy_violations", &policy_violations, "Get policy violations">(),
      property<"replay_output", &ReplayResult::replay_output, "Get replay output">(),
      end_of_properties()};
  return table;
}
PyObject* ClassInfo<ReplayResult>::repr(PyObject* self) { return representation<&result_repr>(self); }

// ---- ReplayStats -----------------------------------------------------------

PyMethodDef* ClassInfo<ReplayStats>::methods() {
  static PyMethodDef table[] = {with_doc(method<"to_dict", &stats_to_dict>(), "Convert to dictionary"),
                                end_of_methods()};
  return table;
}
PyGetSetDef* ClassInfo<ReplayStats>::properties() {
  static PyGetSetDef table[] = {
      property<"total_replays", &ReplayStats::total_replays, "Get total replays">(),
      property<"successful_replays", &ReplayStats::successful_replays, "Get successful replays">(),
      property<"failed_replays", &ReplayStats::failed_replays, "Get failed replays">(),
      property<"exact_matches", &ReplayStats::exact_matches, "Get exact matches">(),
      property<"mismatches", &ReplayStats::mismatches, "Get mismatches">(),
      property<"average_execution_time_ms", &ReplayStats::average_execution_time_ms, "Get average execution time">(),
      property<"total_execution_time_ms", &ReplayStats::total_execution_time_ms, "Get total execution time">(),
      property<"success_rate", &success_rate, "Get success rate">(),
      end_of_properties()};
  return table;
}
PyObject* ClassInfo<ReplayStats>::repr(PyObject* self) { return representation<&stats_repr>(self); }

PyResult<void> add_replay_classes(PyObject* module) {
  if (auto r = add_class<ReplayEngine>(module); !r) return r;
  return add_class<ReplayPolicy>(module);
}

}  // namespace quillmere::python
