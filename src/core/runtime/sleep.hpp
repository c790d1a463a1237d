#pragma once
#include <chrono>

#include "runtime/task.hpp"

namespace quillmere::runtime {

// Suspends the calling task for `duration` on the runtime's timer, leaving
// its worker thread free meanwhile.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace quillmere::runtime
