#pragma once
// run_blocking: runs a synchronous function off the worker threads and
// resumes the awaiting task on its own executor with the result.
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/errors.hpp"
#include "runtime/task.hpp"
#include "util/move_only_function.hpp"
#include "util/result.hpp"

namespace quillmere::runtime {

namespace detail {
// Runs `work` on a blocking thread of the runtime that runs the calling task.
// Gives the reason when it did not run to its end: no runtime on this thread,
// no blocking thread to be had, the runtime shut down, or `work` threw.
Task<std::optional<TaskError>> run_on_blocking_pool(MoveOnlyFunction<void()> work);
}  // namespace detail

// Must be awaited from a task running on a Runtime. `fn` is moved into the
// awaiting task's frame and called once: on the thread driving the task when
// that is a thread inside block_on (which has nothing else to do), else on a
// thread of the blocking pool, so the workers never block (see the table in
// runtime.hpp).
template <class F>
Task<Result<std::invoke_result_t<F&>, TaskError>> run_blocking(F fn) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    auto call = [&fn] { fn(); };
    auto failure = co_await detail::run_on_blocking_pool(std::move(call));
    if (failure) co_return fail(std::move(*failure));
    co_return Result<void, TaskError>{};
  } else {
    // The frame of this task stays alive while `fn` runs: it resumes only
    // from the completion that the job posts when it is done.
    std::optional<R> out;
    auto call = [&fn, &out] { out.emplace(fn()); };
    auto failure = co_await detail::run_on_blocking_pool(std::move(call));
    if (failure) co_return fail(std::move(*failure));
    co_return std::move(*out);
  }
}

}  // namespace quillmere::runtime
