#include "runtime/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "runtime/runtime.hpp"
#include "runtime/semaphore.hpp"
#include "runtime/sleep.hpp"

namespace quillmere::runtime {
namespace {

using namespace std::chrono_literals;

// A runtime of its own for each task, so that no thread outlives the test.
template <class T>
T run(Task<T> task) {
  auto runtime = std::move(*Runtime::create({.worker_threads = 3}));
  return runtime->block_on(std::move(task)).value();
}

Task<void> send_numbered(Sender<int> sender, int from, int count) {
  for (int i = from; i < from + count; ++i) {
    auto sent = co_await sender.send(i);
    if (!sent) co_return;
  }
}

// Three senders on workers, a receiver here that is slower than they are.
Task<std::vector<int>> receive_from_three_senders(std::size_t capacity) {
  auto [sender, receiver] = make_channel<int>(capacity).value();
  for (int s = 0; s < 3; ++s) Runtime::current()->spawn(send_numbered(sender, s * 1000, 50));
  { auto dropped = std::move(sender); }  // only the spawned senders remain
  std::vector<int> received;
  for (;;) {
    auto value = co_await receiver.receive();
    if (!value) break;
    received.push_back(*value);
    if (received.size() % 16 == 0) co_await sleep_for(1ms);
  }
  co_return received;
}

TEST(Channel, DeliversEveryValueInEachSendersOrderThenCloses) {
  for (std::size_t capacity : {1u, 4u}) {
    const auto received = run(receive_from_three_senders(capacity));
    ASSERT_EQ(received.size(), 150u);
    int last[3] = {-1, -1, -1};
    for (int value : received) {
      int& previous = last[value / 1000];
      EXPECT_GT(value, previous);
      previous = value;
    }
  }
}

Task<std::vector<std::optional<int>>> drain_after_senders_left() {
  auto [sender, receiver] = make_channel<int>(4).value();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sender.try_send(i).has_value());
  EXPECT_FALSE(sender.try_send(3).has_value() && sender.try_send(4).has_value());  // full at 4
  { auto dropped = std::move(sender); }
  std::vector<std::optional<int>> out;
  for (int i = 0; i < 5; ++i) out.push_back(co_await receiver.receive());
  co_return out;
}

TEST(Channel, AClosedChannelIsDrainedBeforeItReportsTheEnd) {
  const auto out = run(drain_after_senders_left());
  EXPECT_EQ(out, (std::vector<std::optional<int>>{0, 1, 2, 3, std::nullopt}));
}

Task<Result<void, int>> send_to_full_channel_whose_receiver_goes() {
  auto [sender, receiver] = make_channel<int>(1).value();
  EXPECT_TRUE(sender.try_send(1).has_value());
  auto holder = std::make_shared<std::optional<Receiver<int>>>(std::move(receiver));
  // The receiver goes away while the send below waits for room.
  Runtime::current()->spawn([](std::shared_ptr<std::optional<Receiver<int>>> r) -> Task<void> {
    co_await sleep_for(5ms);
    r->reset();
  }(holder));
  holder.reset();
  co_return co_await sender.send(2);
}

TEST(Channel, ASendWaitingForRoomGetsItsValueBackWhenTheReceiverGoes) {
  auto outcome = run(send_to_full_channel_whose_receiver_goes());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), 2);
}

Task<std::pair<std::optional<std::string>, std::optional<std::string>>> one_reply_each() {
  auto [answered, answer] = make_channel<std::string>(1).value();
  auto [abandoned, silence] = make_channel<std::string>(1).value();
  Runtime::current()->spawn([](Sender<std::string> reply) -> Task<void> {
    reply.try_send("done");
    co_return;
  }(std::move(answered)));
  Runtime::current()->spawn([](Sender<std::string>) -> Task<void> { co_return; }(std::move(abandoned)));
  auto first = co_await answer.receive();
  auto second = co_await silence.receive();
  co_return std::pair{std::move(first), std::move(second)};
}

TEST(Channel, AReplySenderDroppedUnsentIsSeenAsNoReply) {
  const auto [first, second] = run(one_reply_each());
  EXPECT_EQ(first, "done");
  EXPECT_EQ(second, std::nullopt);
}

// Takes the receiver's turn once the receiver waits with nothing queued.
Task<ReceiverTurn<int>> turn_once_idle(const Sender<int>& sender) {
  for (int tries = 0; tries < 5000; ++tries) {
    ReceiverTurn<int> turn = sender.take_turn();
    if (turn) co_return turn;
    co_await sleep_for(1ms);
  }
  ADD_FAILURE() << "the receiver never waited";
  co_return ReceiverTurn<int>();
}

struct Received {
  std::mutex mutex;
  std::vector<int> values;
  bool ended = false;

  std::vector<int> seen() {
    std::lock_guard lock(mutex);
    return values;
  }
};

Task<void> receive_all(Receiver<int> receiver, std::shared_ptr<Received> received) {
  for (;;) {
    std::optional<int> value = co_await receiver.receive();
    std::lock_guard lock(received->mutex);
    if (!value) {
      received->ended = true;
      co_return;
    }
    received->values.push_back(*value);
  }
}

Task<void> wait_for(const std::function<bool()>& done) {
  for (int waited = 0; waited < 5000 && !done(); ++waited) co_await sleep_for(1ms);
}

// While a sender holds the turn the receiver stays asleep; what was sent
// meanwhile reaches it in order once the turn comes back.
Task<void> hold_the_turn_then_give_it_back() {
  auto [sender, receiver] = make_channel<int>(4).value();
  auto received = std::make_shared<Received>();
  Runtime::current()->spawn(receive_all(std::move(receiver), received));
  {
    ReceiverTurn<int> turn = co_await turn_once_idle(sender);
    EXPECT_TRUE(turn);
    EXPECT_FALSE(sender.take_turn());  // one turn at a time
    EXPECT_TRUE(sender.try_send(1).has_value());
    auto sent = co_await sender.send(2);
    EXPECT_TRUE(sent.has_value());
    co_await sleep_for(10ms);
    EXPECT_TRUE(received->seen().empty());
    EXPECT_FALSE(sender.take_turn());  // values are queued
  }
  co_await wait_for([&] { return received->seen().size() == 2; });
  EXPECT_EQ(received->seen(), (std::vector<int>{1, 2}));
  // Once idle again the turn can be taken again; then every sender goes.
  ReceiverTurn<int> again = co_await turn_once_idle(sender);
  EXPECT_TRUE(again);
  { auto dropped = std::move(sender); }
  co_await sleep_for(10ms);
  EXPECT_FALSE(received->ended);  // not while the turn is out
  { auto given_back = std::move(again); }
  co_await wait_for([&] {
    std::lock_guard lock(received->mutex);
    return received->ended;
  });
  std::lock_guard lock(received->mutex);
  EXPECT_TRUE(received->ended);
}

TEST(Channel, ASenderHoldingTheReceiversTurnKeepsLaterValuesQueuedUntilItGivesItBack) {
  run(hold_the_turn_then_give_it_back());
}

// Closing the receiving side from a turn: the queued value is dropped, the
// receiver sees the end, and sends fail from then on.
Task<void> close_from_the_turn() {
  auto [sender, receiver] = make_channel<int>(1).value();
  auto received = std::make_shared<Received>();
  Runtime::current()->spawn(receive_all(std::move(receiver), received));
  ReceiverTurn<int> turn = co_await turn_once_idle(sender);
  EXPECT_TRUE(sender.try_send(1).has_value());
  Runtime::current()->spawn(send_numbered(sender, 2, 1));  // waits for room
  co_await sleep_for(5ms);
  turn.close_receiving();
  co_await wait_for([&] {
    std::lock_guard lock(received->mutex);
    return received->ended;
  });
  EXPECT_TRUE(received->seen().empty());
  EXPECT_EQ(sender.try_send(3).error(), 3);
  auto sent = co_await sender.send(4);
  EXPECT_EQ(sent.error(), 4);
  EXPECT_FALSE(sender.take_turn());
  std::lock_guard lock(received->mutex);
  EXPECT_TRUE(received->ended);
}

TEST(Channel, ClosingTheReceivingSideFromATurnDropsWhatIsQueuedAndRefusesLaterSends) { run(close_from_the_turn()); }

TEST(Channel, RefusesCapacityZero) {
  auto channel = make_channel<int>(0);
  ASSERT_FALSE(channel.has_value());
  EXPECT_EQ(channel.error(), "mpsc bounded channel requires buffer > 0");
}

Task<void> hold_a_permit(const Semaphore* semaphore, std::atomic<int>* inside, std::atomic<int>* most,
                         std::atomic<int>* finished) {
  auto permit = co_await semaphore->acquire();
  const int now = ++*inside;
  int seen = most->load();
  while (now > seen && !most->compare_exchange_weak(seen, now)) {
  }
  co_await sleep_for(2ms);
  --*inside;
  ++*finished;
}

Task<int> crowd(const Semaphore* semaphore, int tasks) {
  std::atomic<int> inside = 0, most = 0, finished = 0;
  for (int i = 0; i < tasks; ++i) Runtime::current()->spawn(hold_a_permit(semaphore, &inside, &most, &finished));
  while (finished.load() < tasks) co_await sleep_for(1ms);
  co_return most.load();
}

TEST(Semaphore, LetsNoMoreTasksInThanItHasPermits) {
  Semaphore semaphore(2);
  EXPECT_EQ(run(crowd(&semaphore, 12)), 2);
  EXPECT_EQ(semaphore.available(), 2u);
}

}  // namespace
}  // namespace quillmere::runtime
