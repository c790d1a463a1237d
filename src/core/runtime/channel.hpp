#pragma once
// A bounded channel from any number of senders to one receiver.
//
// - send waits while `capacity` values are queued; it fails, handing the
//   value back, once the receiver is gone.
// - receive gives the values in the order they entered; once every sender is
//   gone it still drains what is queued, then gives nullopt.
// - Dropping the receiver drops what is still queued.
//
// With capacity 1 and try_send it is also the one-reply channel of a request:
// a reply sender dropped without sending makes the receiver see nullopt.
//
// A sender may also take the receiver's turn (Sender::take_turn) while the
// receiver sits idle, waiting with nothing queued, and handle its value
// itself: a hand-off to the receiver's thread and back costs two thread
// wake-ups, far more than the work it carries when that is short. The
// receiver is not woken while the turn is out; values sent meanwhile queue
// and go to it, in order, once the turn comes back.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "runtime/park.hpp"
#include "runtime/task.hpp"
#include "util/result.hpp"

namespace quillmere::runtime {

namespace detail {

template <class T>
struct ChannelState {
  explicit ChannelState(std::size_t capacity) : capacity(capacity) {}

  // Keeps the Wake of a sender until there is room, or wakes it at once.
  void park_sender(Wake wake) {
    std::unique_lock lock(mutex);
    if (queue.size() < capacity || !receiver_alive) {
      lock.unlock();
      wake();
      return;
    }
    waiting_senders.push_back(std::move(wake));
  }

  void park_receiver(Wake wake) {
    std::unique_lock lock(mutex);
    if (!receiver_alive || (!turn_taken && (!queue.empty() || senders == 0))) {
      lock.unlock();
      wake();
      return;
    }
    waiting_receiver = std::move(wake);
  }

  // The waiting receiver's Wake, to be called outside the lock; none while a
  // sender has its turn. (Under the lock.)
  Wake receiver_to_wake() {
    if (turn_taken) return Wake();
    return std::move(waiting_receiver);
  }

  std::mutex mutex;
  const std::size_t capacity;
  std::deque<T> queue;
  std::size_t senders = 1;
  bool receiver_alive = true;  // false once the Receiver is gone or a turn closed the receiving side
  bool turn_taken = false;     // a sender is doing the receiver's work (see ReceiverTurn)
  std::deque<Wake> waiting_senders;
  Wake waiting_receiver;
};

}  // namespace detail

// The receiver's turn, held by the sender that took it; giving it back (by
// dropping it) lets the receiver go on with whatever was queued meanwhile.
template <class T>
class ReceiverTurn {
 public:
  ReceiverTurn() = default;
  explicit ReceiverTurn(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  ReceiverTurn(ReceiverTurn&& other) noexcept = default;
  ReceiverTurn& operator=(ReceiverTurn&&) = delete;
  ReceiverTurn(const ReceiverTurn&) = delete;
  ~ReceiverTurn() {
    if (!state_) return;
    Wake receiver;
    {
      std::lock_guard lock(state_->mutex);
      state_->turn_taken = false;
      if (!state_->queue.empty() || state_->senders == 0) receiver = std::move(state_->waiting_receiver);
    }
    receiver();
  }

  explicit operator bool() const { return state_ != nullptr; }

  // Ends the receiving side for good, as if the receiver had gone while this
  // turn was out: what is queued is dropped, senders waiting for room get
  // their values back, later sends fail, and the receiver sees the end.
  void close_receiving() {
    std::deque<T> dropped;
    std::deque<Wake> senders;
    Wake receiver;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->turn_taken = false;
      dropped.swap(state_->queue);
      senders.swap(state_->waiting_senders);
      receiver = std::move(state_->waiting_receiver);
    }
    for (auto& sender : senders) sender();
    receiver();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Sender(const Sender& other) : state_(other.state_) {
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(const Sender&) = delete;
  Sender& operator=(Sender&&) = delete;
  ~Sender() {
    if (!state_) return;
    Wake receiver;
    {
      std::lock_guard lock(state_->mutex);
      if (--state_->senders == 0) receiver = state_->receiver_to_wake();
    }
    receiver();
  }

  // Waits for room. The error hands the value back: the receiver is gone.
  Task<Result<void, T>> send(T value) const { return send_on(state_, std::move(value)); }

  // The receiver's turn if it is waiting with nothing queued, else none:
  // the caller then handles its value itself instead of sending it, and no
  // other value reaches the receiver until the turn is given back.
  ReceiverTurn<T> take_turn() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_alive || state_->turn_taken || !state_->queue.empty() || !state_->waiting_receiver) {
      return ReceiverTurn<T>();
    }
    state_->turn_taken = true;
    return ReceiverTurn<T>(state_);
  }

  // Queues the value only if there is room right now.
  Result<void, T> try_send(T value) const {
    Wake receiver;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive || state_->queue.size() >= state_->capacity) return fail(std::move(value));
      state_->queue.push_back(std::move(value));
      receiver = state_->receiver_to_wake();
    }
    receiver();
    return {};
  }

 private:
  // The task holds the state, not the Sender, so the Sender may go first.
  // (g++ 12: lambdas are named before a co_await, see runtime/task.hpp.)
  static Task<Result<void, T>> send_on(std::shared_ptr<detail::ChannelState<T>> state, T value) {
    for (;;) {
      bool receiver_gone = false;
      bool sent = false;
      Wake receiver;
      {
        std::lock_guard lock(state->mutex);
        if (!state->receiver_alive) {
          receiver_gone = true;
        } else if (state->queue.size() < state->capacity) {
          state->queue.push_back(std::move(value));
          receiver = state->receiver_to_wake();
          sent = true;
        }
      }
      if (receiver_gone) co_return fail(std::move(value));
      if (sent) {
        receiver();
        co_return Result<void, T>{};
      }
      auto wait_for_room = [&state](Wake wake) { state->park_sender(std::move(wake)); };
      co_await park(std::move(wait_for_room));
    }
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) = delete;
  Receiver(const Receiver&) = delete;
  ~Receiver() {
    if (!state_) return;
    std::deque<T> dropped;
    std::deque<Wake> senders;
    {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      dropped.swap(state_->queue);
      senders.swap(state_->waiting_senders);
    }
    for (auto& sender : senders) sender();
  }

  // The next value, or nullopt once every sender is gone and nothing is queued.
  Task<std::optional<T>> receive() const { return receive_on(state_); }

 private:
  static Task<std::optional<T>> receive_on(std::shared_ptr<detail::ChannelState<T>> state) {
    for (;;) {
      std::optional<T> value;
      bool closed = false;
      Wake sender;
      {
        std::lock_guard lock(state->mutex);
        if (!state->receiver_alive) {
          closed = true;  // a sender's turn closed the receiving side
        } else if (state->turn_taken) {
          // Woken while a sender has the turn: wait for it to come back.
        } else if (!state->queue.empty()) {
          value.emplace(std::move(state->queue.front()));
          state->queue.pop_front();
          if (!state->waiting_senders.empty()) {
            sender = std::move(state->waiting_senders.front());
            state->waiting_senders.pop_front();
          }
        } else if (state->senders == 0) {
          closed = true;
        }
      }
      if (value) {
        sender();
        co_return value;
      }
      if (closed) co_return std::nullopt;
      auto wait_for_value = [&state](Wake wake) { state->park_receiver(std::move(wake)); };
      co_await park(std::move(wait_for_value));
    }
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// A channel for `capacity` queued values; a capacity of 0 is refused.
template <class T>
Result<std::pair<Sender<T>, Receiver<T>>, std::string> make_channel(std::size_t capacity) {
  if (capacity == 0) return fail(std::string("mpsc bounded channel requires buffer > 0"));
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return std::pair<Sender<T>, Receiver<T>>{Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quillmere::runtime
