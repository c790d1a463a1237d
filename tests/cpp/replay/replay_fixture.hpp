#pragma once
// What the replay tests share: one runtime for the program, an in-memory
// SQLite store to replay from, a scripted decision source that can delay
// loads and logs when each starts and ends, and a scripted executor.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "replay/replay_engine.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sleep.hpp"
#include "storage/sqlite/backend.hpp"

namespace quillmere::replay::testing {

inline runtime::Runtime& test_runtime() {
  static std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create({}));
  return *runtime;
}

// Runs a task to its end from the test's thread.
template <class T>
T run(runtime::Task<T> task) {
  auto outcome = test_runtime().block_on(std::move(task));
  EXPECT_TRUE(outcome.has_value()) << outcome.error().message;
  return std::move(*outcome);
}

inline records::DecisionSnapshot decision_with_output(json::Value value, std::optional<double> time_ms = 12.5) {
  records::DecisionSnapshot d("classify");
  d.add_output(records::Output("answer", std::move(value), "string"));
  if (time_ms) d.with_execution_time(*time_ms);
  return d;
}

// Decisions held in memory; each load may wait first, and every load's start
// and end are logged in the order they happen.
class ScriptedSource final : public DecisionSource {
 public:
  void put(std::string id, records::DecisionSnapshot d, std::chrono::milliseconds delay = {}) {
    entries_.insert_or_assign(std::move(id), Entry{std::move(d), delay});
  }
  std::vector<std::string> log() const {
    std::lock_guard lock(state_->mutex);
    return state_->log;
  }
  int max_in_flight() const {
    std::lock_guard lock(state_->mutex);
    return state_->max_in_flight;
  }

  // With a here form, a load from a block_on thread runs through it at once,
  // logged like any other; a load of `broken_id` there throws, and
  // `task_only_id` is left to the task.
  bool has_here_form = false;
  std::string broken_id;
  std::string task_only_id;
  int here_loads() const {
    std::lock_guard lock(state_->mutex);
    return state_->here_loads;
  }

  std::optional<storage::StorageResult<records::DecisionSnapshot>> load_decision_here(
      const std::string& id) const override {
    if (!has_here_form || id == task_only_id) return std::nullopt;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->here_loads;
      state_->log.push_back("start " + id);
      state_->max_in_flight = std::max(state_->max_in_flight, ++state_->in_flight);
    }
    {
      std::lock_guard lock(state_->mutex);
      state_->log.push_back("end " + id);
      --state_->in_flight;
    }
    if (id == broken_id) throw std::runtime_error("the load broke");
    auto found = entries_.find(id);
    if (found == entries_.end()) return fail(StorageError::not_found("Snapshot " + id));
    return found->second.decision;
  }

  storage::StorageTask<records::DecisionSnapshot> load_decision(std::string id) const override {
    auto found = entries_.find(id);
    std::optional<Entry> entry;
    if (found != entries_.end()) entry = found->second;
    return load(state_, std::move(id), std::move(entry));
  }

 private:
  struct Entry {
    records::DecisionSnapshot decision;
    std::chrono::milliseconds delay;
  };
  struct State {
    std::mutex mutex;
    std::vector<std::string> log;
    int in_flight = 0;
    int max_in_flight = 0;
    int here_loads = 0;
  };

  static storage::StorageTask<records::DecisionSnapshot> load(std::shared_ptr<State> state, std::string id,
                                                              std::optional<Entry> entry) {
    {
      std::lock_guard lock(state->mutex);
      state->log.push_back("start " + id);
      state->max_in_flight = std::max(state->max_in_flight, ++state->in_flight);
    }
    if (entry && entry->delay.count() > 0) co_await runtime::sleep_for(entry->delay);
    {
      std::lock_guard lock(state->mutex);
      state->log.push_back("end " + id);
      --state->in_flight;
    }
    if (!entry) co_return fail(StorageError::not_found("Snapshot " + id));
    co_return entry->decision;
  }

  std::map<std::string, Entry> entries_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Answers with fixed outputs and a fixed verdict, and remembers what it saw.
class ScriptedExecutor final : public ReplayExecutor {
 public:
  std::vector<records::Output> outputs;
  bool verdict = true;
  bool supports = true;
  std::optional<ReplayError> failure;
  mutable std::mutex mutex;
  mutable std::vector<std::string> calls;
  mutable std::vector<double> thresholds;

  runtime::Task<Result<ExecutorOutput, ReplayError>> execute(std::vector<records::Input>,
                                                             std::optional<records::ModelParameters>,
                                                             records::DecisionSnapshot, ExecutorContext context) const override {
    note("execute");
    EXPECT_EQ(context.number, 30000u);
    EXPECT_FALSE(context.first_flag);
    EXPECT_TRUE(context.second_flag);
    return answer(failure, outputs);
  }
  bool supports_model(const std::string& model) const override {
    note("supports_model " + model);
    return supports;
  }
  std::string name() const override { return "scripted"; }
  OutputComparison compare(const std::vector<records::Output>&, const std::vector<records::Output>&,
                           double threshold) const override {
    note("compare");
    std::lock_guard lock(mutex);
    thresholds.push_back(threshold);
    OutputComparison comparison;
    comparison.matches = verdict;
    return comparison;
  }

 private:
  void note(std::string call) const {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  static runtime::Task<Result<ExecutorOutput, ReplayError>> answer(std::optional<ReplayError> failure,
                                                                   std::vector<records::Output> outputs) {
    if (failure) co_return fail(std::move(*failure));
    co_return ExecutorOutput{std::move(outputs), {}, {}, 0.0};
  }
};

}  // namespace quillmere::replay::testing
