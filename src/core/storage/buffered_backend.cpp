#include "storage/buffered_backend.hpp"

#include <memory>

#include "runtime/exception_text.hpp"

namespace quillmere::storage {
namespace {

// Every co_await here stands alone (the g++ 12 faults in runtime/task.hpp).
runtime::Task<StorageResult<std::string>> store(const StorageBackend& inner, BufferedMessage& message) {
  if (auto* decision = std::get_if<records::DecisionSnapshot>(&message.record)) {
    auto saved = co_await inner.save_decision(*decision);
    co_return saved;
  }
  auto saved = co_await inner.save(std::get<records::Snapshot>(message.record));
  co_return saved;
}

// Handles the messages in the order they were sent, each completely before
// the next; a failed save goes back to its caller and the loop goes on.
//
// A save that throws ends the loop. The receiving end closes before the
// message goes, so that every later call finds the channel closed, and only
// then does the message's reply end go, which tells its caller the writer
// died. (The parameter itself would go only when the frame is destroyed,
// later, leaving a moment in which a call could still queue a message that
// nobody answers.)
runtime::Task<void> write_loop(runtime::Receiver<BufferedMessage> receiver, std::shared_ptr<const StorageBackend> inner) {
  auto receiving = std::make_unique<runtime::Receiver<BufferedMessage>>(std::move(receiver));
  for (;;) {
    std::optional<BufferedMessage> message = co_await receiving->receive();
    if (!message) co_return;  // every sender gone and nothing queued
    try {
      StorageResult<std::string> result = co_await store(*inner, *message);
      // A caller that stopped waiting has dropped its end: the result goes with it.
      (void)message->reply.try_send(std::move(result));
    } catch (...) {
      receiving.reset();
      throw;
    }
  }
}

// The caller does the writer's work itself when the writer is idle: the
// writer's hand-off and its reply would cost two thread wake-ups, more than a
// save into SQLite. Holding the writer's turn keeps the order and the one-at-
// a-time rule: saves sent meanwhile queue and go to the writer after this one.
//
// A save that throws here ends the writer as it would in the writer task:
// the receiving side closes, whatever is queued goes unanswered ("Worker
// died" to its callers), later calls find the channel closed, and the
// exception is reported as one that escaped the writer task.
StorageError writer_died(runtime::ReceiverTurn<BufferedMessage>& turn) {
  turn.close_receiving();
  runtime::report_escaped_exception("a spawned task", std::current_exception());
  return StorageError::connection("Worker died");
}

runtime::Task<StorageResult<std::string>> save_in_writers_turn(runtime::ReceiverTurn<BufferedMessage> turn,
                                                              std::shared_ptr<const StorageBackend> inner,
                                                              records::DecisionSnapshot decision) {
  try {
    auto saved = co_await inner->save_decision(decision);
    co_return saved;
  } catch (...) {
    co_return fail(writer_died(turn));
  }
}

runtime::Task<StorageResult<std::string>> send_and_wait(runtime::Sender<BufferedMessage> sender,
                                                       std::shared_ptr<const StorageBackend> inner,
                                                       records::DecisionSnapshot decision) {
  runtime::ReceiverTurn<BufferedMessage> turn = sender.take_turn();
  if (turn) {
    auto saving = save_in_writers_turn(std::move(turn), std::move(inner), std::move(decision));
    auto saved = co_await std::move(saving);
    co_return saved;
  }
  auto reply_channel = runtime::make_channel<StorageResult<std::string>>(1);
  runtime::Receiver<StorageResult<std::string>> reply = std::move(reply_channel->second);
  BufferedMessage message{std::move(decision), std::move(reply_channel->first)};
  auto sent = co_await sender.send(std::move(message));
  if (!sent) co_return fail(StorageError::io("channel closed"));
  std::optional<StorageResult<std::string>> answer = co_await reply.receive();
  if (!answer) co_return fail(StorageError::connection("Worker died"));
  co_return std::move(*answer);
}

}  // namespace

Result<std::shared_ptr<BufferedBackend>, std::string> BufferedBackend::create(std::shared_ptr<const StorageBackend> inner,
                                                                             std::size_t buffer_size,
                                                                             runtime::Runtime& runtime) {
  auto channel = runtime::make_channel<BufferedMessage>(buffer_size);
  if (!channel) return fail(std::move(channel.error()));
  runtime.spawn(write_loop(std::move(channel->second), inner));
  return std::make_shared<BufferedBackend>(std::move(inner), std::move(channel->first));
}

BufferedBackend::BufferedBackend(std::shared_ptr<const StorageBackend> inner, runtime::Sender<BufferedMessage> sender)
    : inner_(std::move(inner)),
      sender_(std::move(sender)) {}

StorageTask<std::string> BufferedBackend::save_decision(const records::DecisionSnapshot& decision) const {
  return send_and_wait(sender_, inner_, decision);
}

std::optional<StorageResult<std::string>> BufferedBackend::save_decision_now(
    const records::DecisionSnapshot& decision) const {
  runtime::ReceiverTurn<BufferedMessage> turn = sender_.take_turn();
  if (!turn) return std::nullopt;
  try {
    return inner_->save_decision_here(decision);  // nullopt gives the turn back untouched
  } catch (...) {
    return fail(writer_died(turn));
  }
}

}  // namespace quillmere::storage
