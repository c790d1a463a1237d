#pragma once
// The one suspension that the runtime's channel and semaphore are built on:
// a task parks itself and hands out a Wake, and whoever holds the Wake
// resumes it later.
#include <utility>

#include "runtime/task.hpp"
#include "util/move_only_function.hpp"

namespace quillmere::runtime {

// Resumes a parked task on the task's own executor (never inline, so it may
// be called under a lock). Call it once. A Wake dropped uncalled destroys
// the parked task instead of resuming it; holders therefore always call
// their Wakes, closing included. A Wake must be called or dropped while the
// parked task's runtime still exists.
class Wake {
 public:
  Wake() = default;
  explicit Wake(MoveOnlyFunction<void()> resume) : resume_(std::move(resume)) {}

  explicit operator bool() const { return static_cast<bool>(resume_); }
  void operator()() {
    auto resume = std::exchange(resume_, nullptr);
    if (resume) resume();
  }

 private:
  MoveOnlyFunction<void()> resume_;
};

// Suspends the calling task, then calls on_park with the task's Wake. Because
// on_park runs once the task is suspended, it can look at shared state under
// a lock and either call the Wake at once or keep it: no wake-up is lost.
Task<void> park(MoveOnlyFunction<void(Wake)> on_park);

}  // namespace quillmere::runtime
