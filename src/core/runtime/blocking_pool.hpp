#pragma once
// The runtime's pool of threads for blocking work (SQLite statements and the
// like), kept apart from the worker threads so that a slow statement never
// stalls timers, sockets or other tasks.
//
// Threads start on demand, up to a limit, and end after an idle time, so a
// process that never blocks never has a pool thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "util/move_only_function.hpp"

namespace quillmere::runtime {

class BlockingPool {
 public:
  // A job is called exactly once: with no argument's value when it is to run,
  // or with the reason it never will (no thread could be started, the pool
  // shut down). It must not throw.
  using Job = MoveOnlyFunction<void(std::optional<std::string> refused)>;

  struct Options {
    std::size_t max_threads = 512;
    std::chrono::milliseconds idle_timeout{10'000};
    std::function<void()> on_thread_start;  // runs first on every new thread
  };

  explicit BlockingPool(Options options);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  void submit(Job job);

  // Refuses further jobs, refuses the queued ones, lets running jobs finish
  // and joins every thread. Idempotent.
  void shutdown();

  std::size_t thread_count() const;

 private:
  void thread_main();
  void join_exited();

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable thread_gone_;
  std::deque<Job> queue_;
  std::unordered_map<std::thread::id, std::thread> threads_;
  std::vector<std::thread> exited_;  // ended on their own, not yet joined
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quillmere::runtime
