#pragma once
// A counting semaphore for tasks: acquire waits, without holding a thread,
// until one of the permits is free; the Permit gives it back when dropped.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "runtime/park.hpp"
#include "runtime/task.hpp"

namespace quillmere::runtime {

class Semaphore {
  struct State {
    std::mutex mutex;
    std::size_t available;
    std::deque<Wake> waiting;
  };

 public:
  class Permit {
   public:
    explicit Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&&) = delete;
    ~Permit() {
      if (!state_) return;
      Wake next;
      {
        std::lock_guard lock(state_->mutex);
        ++state_->available;
        if (!state_->waiting.empty()) {
          next = std::move(state_->waiting.front());
          state_->waiting.pop_front();
        }
      }
      next();
    }

   private:
    std::shared_ptr<State> state_;
  };

  explicit Semaphore(std::size_t permits) : state_(std::make_shared<State>()) { state_->available = permits; }

  // Never completes while the semaphore has no permits at all.
  Task<Permit> acquire() const { return acquire_on(state_); }

  std::size_t available() const {
    std::lock_guard lock(state_->mutex);
    return state_->available;
  }

 private:
  static Task<Permit> acquire_on(std::shared_ptr<State> state) {
    for (;;) {
      bool taken = false;
      {
        std::lock_guard lock(state->mutex);
        if (state->available > 0) {
          --state->available;
          taken = true;
        }
      }
      if (taken) co_return Permit(state);
      auto wait_for_permit = [&state](Wake wake) {
        std::unique_lock lock(state->mutex);
        if (state->available > 0) {
          lock.unlock();
          wake();
          return;
        }
        state->waiting.push_back(std::move(wake));
      };
      co_await park(std::move(wait_for_permit));
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace quillmere::runtime
