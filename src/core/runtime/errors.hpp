#pragma once
// Failures of the runtime itself, as opposed to the failures that the
// operations it runs report in their own results.
#include <string>

namespace quillmere::runtime {

// Why a Runtime could not be built.
struct BuildError {
  enum class Kind {
    InvalidWorkerCount,  // a runtime needs at least one worker thread
    Driver,              // the I/O or timer driver was refused by the system
    ThreadStart,         // the system refused to start a worker thread
  };
  Kind kind;
  std::string message;
};

// Why a task, or a job on the blocking pool, ended without its result: it
// threw, it could not be started, or the runtime went away underneath it.
struct TaskError {
  std::string message;
};

}  // namespace quillmere::runtime
