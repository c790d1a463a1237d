#include "runtime/blocking_pool.hpp"

#include <system_error>

namespace quillmere::runtime {

BlockingPool::BlockingPool(Options options) : options_(std::move(options)) {}

BlockingPool::~BlockingPool() { shutdown(); }

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void BlockingPool::submit(Job job) {
  join_exited();
  std::optional<std::string> refused;
  bool wake_idle = false;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      refused = "the runtime is shutting down";
    } else {
      queue_.push_back(std::move(job));
      // Idle threads that were already told about earlier jobs but have not
      // woken yet still count as idle, so compare with the whole queue.
      if (idle_ >= queue_.size()) {
        wake_idle = true;
      } else if (threads_.size() < options_.max_threads) {
        try {
          std::thread thread([this] { thread_main(); });
          const auto id = thread.get_id();
          threads_.emplace(id, std::move(thread));
        } catch (const std::system_error& e) {
          // With other threads alive the job just waits for one of them;
          // with none it could never run.
          if (threads_.empty()) {
            job = std::move(queue_.back());
            queue_.pop_back();
            refused = std::string("failed to start a blocking thread: ") + e.code().message();
          }
        }
      }
    }
  }
  // Woken outside the lock, so that the thread does not wake only to wait for it.
  if (wake_idle) work_ready_.notify_one();
  if (refused) job(std::move(refused));
}

void BlockingPool::thread_main() {
  if (options_.on_thread_start) options_.on_thread_start();
  std::unique_lock lock(mutex_);
  auto idle_until = std::chrono::steady_clock::now() + options_.idle_timeout;
  for (;;) {
    if (!queue_.empty()) {
      Job job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      job(std::nullopt);
      job = nullptr;  // release what the job holds before taking the lock again
      lock.lock();
      idle_until = std::chrono::steady_clock::now() + options_.idle_timeout;
      continue;
    }
    if (stopping_) break;
    ++idle_;
    const bool timed_out = work_ready_.wait_until(lock, idle_until) == std::cv_status::timeout;
    --idle_;
    if (timed_out && queue_.empty() && !stopping_) break;
  }
  // Hand our own std::thread over to be joined by whoever comes next.
  auto self = threads_.find(std::this_thread::get_id());
  exited_.push_back(std::move(self->second));
  threads_.erase(self);
  thread_gone_.notify_all();
}

void BlockingPool::join_exited() {
  std::vector<std::thread> exited;
  {
    std::lock_guard lock(mutex_);
    exited.swap(exited_);
  }
  for (auto& thread : exited) thread.join();
}

void BlockingPool::shutdown() {
  std::deque<Job> refused;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    refused.swap(queue_);
    work_ready_.notify_all();
  }
  for (auto& job : refused) job("the runtime shut down before the job started");
  {
    std::unique_lock lock(mutex_);
    thread_gone_.wait(lock, [this] { return threads_.empty(); });
  }
  join_exited();
}

}  // namespace quillmere::runtime
