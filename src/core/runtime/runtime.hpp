#pragma once
// A multi-threaded asynchronous runtime: a fixed number of named worker
// threads running one I/O context (tasks, sockets, timers), and a pool of
// named threads for blocking work that start on demand.
//
// Building starts exactly the worker threads; nothing else starts until it is
// needed. Destroying a Runtime stops it and joins every thread it started.
//
// Who runs where. This table is the one place that says it; the code that
// acts on a row points here.
//
//   thread            started                    runs
//   ----------------  -------------------------  ---------------------------
//   calling thread    a thread outside the       its own task (block_on), and
//   (every call from  runtime, e.g. Python's     everything that task would
//   Python)                                      otherwise hand off: its
//                                                blocking work (run_blocking
//                                                runs inline), its HTTP
//                                                transfers (on a curl multi
//                                                handle of its own), SQLite's
//                                                blocking forms (called
//                                                directly, no task), a
//                                                batch's replays (spawned on
//                                                its executor), and a
//                                                buffered save when the
//                                                writer is idle (its turn)
//   workers           at create(), N of them     spawned tasks, the buffered
//                     ("quillmere-python")       writer, sockets and timers;
//                                                never blocking work
//   blocking pool     on demand, up to           run_blocking from tasks on
//                     max_blocking_threads,      the workers (the buffered
//                     ending after               writer's SQLite statements)
//                     blocking_idle_timeout
//   HTTP driver       one per process, detached, transfers of tasks on the
//                     at the first transfer      workers (transfer_driver.hpp)
//                     from a worker; the name
//                     of the runtime that
//                     started it
//   token-count       by count_tokens_batch for  chunks of the batch beside
//   helpers           a large batch, outside     the calling thread; joined
//                     any runtime                before the call returns
//                     ("quillmere-tokens")       (tokens/count_tokens.cpp)
//
// Waking a thread costs tens of microseconds on the machines this runs on,
// more than most of the work handed over: a thread with nothing to do but
// wait does the work itself.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/errors.hpp"
#include "runtime/task.hpp"
#include "util/result.hpp"

namespace quillmere::runtime {

class BlockingPool;

struct RuntimeOptions {
  std::size_t worker_threads = 2;
  // Every thread of the runtime carries this name, cut to what the OS allows
  // (see util::os_thread_name).
  std::string thread_name = "quillmere-python";
  std::size_t max_blocking_threads = 512;
  std::chrono::milliseconds blocking_idle_timeout{10'000};
};

namespace detail {
template <class T>
Task<void> store_result(Task<T> task, std::optional<T>* out) {
  out->emplace(co_await std::move(task));
}
}  // namespace detail

class Runtime {
 public:
  static Result<std::unique_ptr<Runtime>, BuildError> create(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` to its end from a thread outside the runtime and returns its
  // value. The calling thread polls the task itself and sleeps, without
  // spinning, while the task waits; what it runs itself and what goes to the
  // workers is the table above, and each completion wakes it. Inside the
  // task Runtime::current() is this runtime; its executor, though, is the
  // caller's and ends with the call, so anything meant to outlive the call
  // goes through spawn() or executor().
  //
  // Called on one of the runtime's own workers it refuses, since waiting
  // there could starve the very tasks it waits for. An exception that
  // escapes the task comes back as a TaskError.
  template <class T>
  Result<T, TaskError> block_on(Task<T> task) {
    if constexpr (std::is_void_v<T>) {
      if (auto failure = run_until_done(std::move(task))) return fail(std::move(*failure));
      return {};
    } else {
      std::optional<T> out;
      if (auto failure = run_until_done(detail::store_result(std::move(task), &out))) {
        return fail(std::move(*failure));
      }
      return std::move(*out);
    }
  }

  // Starts a detached task on the worker threads. Nothing waits for it; an
  // exception that escapes it is written to standard error rather than lost.
  void spawn(Task<void> task);

  asio::any_io_executor executor() const;
  const RuntimeOptions& options() const;
  BlockingPool& blocking_pool();

  // The runtime whose worker or blocking thread is the calling thread, or
  // that is running a block_on on it; null on any other thread.
  static Runtime* current();

  // Whether the calling thread is a foreign thread inside block_on, driving
  // its own task: it has nothing else to do until that task ends.
  static bool driving_block_on();

 private:
  struct Impl;
  Runtime();
  std::optional<TaskError> run_until_done(Task<void> task);

  std::unique_ptr<Impl> impl_;
};

}  // namespace quillmere::runtime
