#pragma once
// The interface of a pluggable re-executor: it runs a recorded decision's
// inputs again and judges whether the new outputs agree with the recorded
// ones. The engine shares one executor between all the replays it runs, on
// whatever threads poll them, so implementations must be thread-safe.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "records/parts.hpp"
#include "records/snapshot.hpp"
#include "replay/replay_error.hpp"
#include "runtime/task.hpp"
#include "util/result.hpp"

namespace quillmere::replay {

// Handed fresh to every execute(); the engine reads nothing back.
struct ExecutorContext {
  records::Map<std::string> strings;
  records::Map<json::Value> values;
  uint64_t number = 30000;
  bool first_flag = false;
  bool second_flag = true;
};

// Only `outputs` is used by the engine; the rest is the executor's detail.
struct ExecutorOutput {
  std::vector<records::Output> outputs;
  std::optional<json::Value> extra;
  records::Map<json::Value> metadata;
  double number = 0.0;
};

struct OutputDifference {
  std::string name;
  json::Value recorded;
  json::Value replayed;
  double score = 0.0;
  bool matches = false;
};

// Only `matches` is used by the engine.
struct OutputComparison {
  std::vector<OutputDifference> differences;
  std::string summary;
  bool matches = false;
};

class ReplayExecutor {
 public:
  virtual ~ReplayExecutor() = default;

  // Arguments are copies, so the pending task owns everything it reads.
  virtual runtime::Task<Result<ExecutorOutput, ReplayError>> execute(
      std::vector<records::Input> inputs, std::optional<records::ModelParameters> model_parameters,
      records::DecisionSnapshot snapshot, ExecutorContext context) const = 0;
  virtual bool supports_model(const std::string& model_name) const = 0;
  virtual std::string name() const = 0;
  virtual OutputComparison compare(const std::vector<records::Output>& recorded,
                                   const std::vector<records::Output>& replayed, double threshold) const = 0;
};

}  // namespace quillmere::replay
