#pragma once
// A fair counting semaphore for tasks: acquire waits, without holding a
// thread, until one of the permits is free; the Permit gives it back when
// dropped. Permits go to the waiting tasks in the order in which they asked:
// a returned permit is handed straight to the first waiter, so a task that
// asks between the release and that waiter's wake-up queues behind it.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "runtime/park.hpp"
#include "runtime/task.hpp"

namespace quillmere::runtime {

class Semaphore {
 public:
  class Permit;

 private:
  struct Waiter {
    Wake wake;
    // In the waiting task's frame, which lives while its Wake is held: the
    // permit is put there before the wake-up, so that a task torn down
    // before it runs again gives the permit back.
    std::optional<Permit>* slot;
  };
  // Free permits exist only while nobody waits.
  struct State {
    std::mutex mutex;
    std::size_t available;
    std::deque<Waiter> waiting;
  };

 public:
  class Permit {
   public:
    explicit Permit(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Permit(Permit&&) noexcept = default;
    Permit& operator=(Permit&&) = delete;
    ~Permit() {
      if (!state_) return;
      const std::shared_ptr<State> state = std::move(state_);
      Wake next;
      {
        std::lock_guard lock(state->mutex);
        if (state->waiting.empty()) {
          ++state->available;
        } else {
          Waiter first = std::move(state->waiting.front());
          state->waiting.pop_front();
          first.slot->emplace(state);
          next = std::move(first.wake);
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
  static bool take_free(State& state) {
    if (state.available == 0) return false;
    --state.available;
    return true;
  }

  static Task<Permit> acquire_on(std::shared_ptr<State> state) {
    bool taken;
    {
      std::lock_guard lock(state->mutex);
      taken = take_free(*state);
    }
    if (taken) co_return Permit(state);
    std::optional<Permit> handed;
    auto wait_for_permit = [&state, &handed](Wake wake) {
      std::unique_lock lock(state->mutex);
      if (take_free(*state)) {
        handed.emplace(state);
        lock.unlock();
        wake();
        return;
      }
      state->waiting.push_back(Waiter{std::move(wake), &handed});
    };
    co_await park(std::move(wait_for_permit));
    co_return std::move(*handed);
  }

  std::shared_ptr<State> state_;
};

}  // namespace quillmere::runtime
