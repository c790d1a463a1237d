// Fairness of the semaphore, on the one thread of a block_on call, where the
// order in which tasks run is the order in which they were posted.
#include "runtime/semaphore.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/runtime.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace quillmere::runtime {
namespace {

template <class T>
T run(Task<T> task) {
  auto runtime = std::move(*Runtime::create({.worker_threads = 1}));
  return runtime->block_on(std::move(task)).value();
}

Task<void> take_and_note(const Semaphore* semaphore, std::string* order, char name) {
  auto permit = co_await semaphore->acquire();
  *order += name;
}

// Lets every task posted so far run until it waits.
Task<void> let_others_run() {
  auto executor = co_await asio::this_coro::executor;
  co_await asio::post(executor, asio::use_awaitable);
}

// Tasks wait for the only permit, one after another; the holder gives it back,
// and before the first waiter has run again a newcomer asks. The permit goes
// to the waiters in the order they asked, the newcomer last.
Task<std::string> newcomer_between_release_and_wake_up(int waiters) {
  Semaphore semaphore(1);
  std::string order;
  auto executor = co_await asio::this_coro::executor;
  std::optional<Semaphore::Permit> held;
  held.emplace(co_await semaphore.acquire());
  for (int i = 0; i < waiters; ++i) {
    asio::co_spawn(executor, take_and_note(&semaphore, &order, static_cast<char>('a' + i)), asio::detached);
  }
  co_await let_others_run();
  held.reset();
  co_await take_and_note(&semaphore, &order, 'n');
  // Whatever the order, every waiter ends before the frame they point into.
  while (order.size() < static_cast<std::size_t>(waiters) + 1) co_await let_others_run();
  co_return order;
}

TEST(Semaphore, HandsAReturnedPermitToTheFirstWaiterNotToANewcomer) {
  EXPECT_EQ(run(newcomer_between_release_and_wake_up(1)), "an");
  EXPECT_EQ(run(newcomer_between_release_and_wake_up(5)), "abcden");
}

}  // namespace
}  // namespace quillmere::runtime
