#include "runtime/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/blocking_pool.hpp"
#include "runtime/exception_text.hpp"
#include "util/thread_name.hpp"

namespace quillmere::runtime {

namespace {
thread_local Runtime* current_runtime = nullptr;
thread_local const Runtime* worker_of = nullptr;  // set on worker threads only
thread_local bool in_block_on = false;              // set while a foreign thread drives its task
}  // namespace

struct Runtime::Impl {
  Impl(Runtime* owner, RuntimeOptions opts)
      : options(std::move(opts)),
        work(io.get_executor()),
        pool({options.max_blocking_threads, options.blocking_idle_timeout, [owner, name = options.thread_name] {
                util::name_current_thread(name);
                current_runtime = owner;
              }}) {}

  void run_worker(Runtime* owner, std::atomic<std::size_t>* named) {
    util::name_current_thread(options.thread_name);
    current_runtime = owner;
    worker_of = owner;
    ++*named;
    named->notify_all();
    // run() returns only once the context is stopped; a handler that throws
    // unwinds out of it, and the context may simply be run again.
    for (;;) {
      try {
        io.run();
        return;
      } catch (...) {
        report_escaped_exception("a worker thread", std::current_exception());
      }
    }
  }

  // Stops the context and joins the workers, then the blocking threads. The
  // context outlives both, so completions that the pool posts while shutting
  // down still find it (and are destroyed with it).
  void stop() {
    work.reset();
    io.stop();
    for (auto& thread : workers) thread.join();
    workers.clear();
    pool.shutdown();
  }

  // The contexts on which foreign threads drive their block_on tasks. A
  // thread that completes a task's wait may still be inside the context's
  // wake-up call when the caller has already returned, so contexts are
  // reused and destroyed only with the runtime, after every thread that
  // could wake one has been joined.
  std::unique_ptr<asio::io_context> take_caller_context() {
    {
      std::lock_guard lock(contexts_mutex);
      if (!idle_contexts.empty()) {
        auto context = std::move(idle_contexts.back());
        idle_contexts.pop_back();
        return context;
      }
    }
    return std::make_unique<asio::io_context>(1);
  }

  void give_back_caller_context(std::unique_ptr<asio::io_context> context) {
    context->restart();
    std::lock_guard lock(contexts_mutex);
    idle_contexts.push_back(std::move(context));
  }

  RuntimeOptions options;
  std::mutex contexts_mutex;
  std::vector<std::unique_ptr<asio::io_context>> idle_contexts;  // destroyed after `pool` and `workers`
  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  BlockingPool pool;
  std::vector<std::thread> workers;
};

Runtime::Runtime() = default;

Runtime::~Runtime() {
  if (impl_) impl_->stop();
}

Result<std::unique_ptr<Runtime>, BuildError> Runtime::create(RuntimeOptions options) {
  if (options.worker_threads == 0) {
    return fail(BuildError{BuildError::Kind::InvalidWorkerCount, "Worker threads cannot be set to 0"});
  }
  std::unique_ptr<Runtime> runtime(new Runtime());
  try {  // io_context and the driver throw std::system_error when the system refuses them
    runtime->impl_ = std::make_unique<Impl>(runtime.get(), std::move(options));
    // Asio sets up its I/O and timer driver (epoll, eventfd, timerfd) with the
    // first timer or socket. A throwaway timer makes that happen now, so that
    // a system that refuses them fails the build rather than a later task.
    asio::steady_timer driver_check(runtime->impl_->io);
  } catch (const std::system_error& e) {
    return fail(BuildError{BuildError::Kind::Driver, e.code().message()});
  }
  Impl& impl = *runtime->impl_;
  // Wait until every worker has named itself, so that the process shows the
  // runtime's threads under their names as soon as create() returns.
  const std::size_t count = impl.options.worker_threads;
  std::atomic<std::size_t> named = 0;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      impl.workers.emplace_back([&impl, owner = runtime.get(), &named] { impl.run_worker(owner, &named); });
    }
  } catch (const std::system_error& e) {
    impl.stop();
    return fail(BuildError{BuildError::Kind::ThreadStart, std::string("failed to start a worker thread: ") +
                                                               e.code().message()});
  } catch (const std::exception& e) {  // no memory left for one more thread
    impl.stop();
    return fail(BuildError{BuildError::Kind::ThreadStart, std::string("failed to start a worker thread: ") + e.what()});
  }
  for (std::size_t seen = named.load(); seen < count; seen = named.load()) named.wait(seen);
  return runtime;
}

asio::any_io_executor Runtime::executor() const { return impl_->io.get_executor(); }

const RuntimeOptions& Runtime::options() const { return impl_->options; }

BlockingPool& Runtime::blocking_pool() { return impl_->pool; }

Runtime* Runtime::current() { return current_runtime; }

bool Runtime::driving_block_on() { return in_block_on; }

void Runtime::spawn(Task<void> task) {
  asio::co_spawn(impl_->io, std::move(task), [](std::exception_ptr error) {
    if (error) report_escaped_exception("a spawned task", error);
  });
}

std::optional<TaskError> Runtime::run_until_done(Task<void> task) {
  if (worker_of == this) {
    return TaskError{"block_on was called on a worker thread of the runtime it would wait for"};
  }
  // The calling thread drives the task itself on a context of its own, so a
  // bridged call costs no hand-off to a worker and back: the task's own
  // continuations (after blocking work, timers, I/O completions) come back
  // to this thread, while spawned tasks go to the workers.
  std::unique_ptr<asio::io_context> context = impl_->take_caller_context();
  bool finished = false;
  std::exception_ptr escaped;
  asio::co_spawn(*context, std::move(task), [&](std::exception_ptr error) {
    finished = true;
    escaped = error;
  });
  Runtime* const outer = std::exchange(current_runtime, this);
  const bool outer_block_on = std::exchange(in_block_on, true);
  std::optional<TaskError> failure;
  try {
    context->run();
  } catch (...) {
    failure = TaskError{exception_text(std::current_exception())};
  }
  in_block_on = outer_block_on;
  current_runtime = outer;
  impl_->give_back_caller_context(std::move(context));
  if (failure) return failure;
  if (escaped) return TaskError{exception_text(escaped)};
  if (!finished) return TaskError{"the task was abandoned before it ended"};
  return std::nullopt;
}

}  // namespace quillmere::runtime
