#include "runtime/runtime.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/blocking.hpp"
#include "runtime/blocking_pool.hpp"
#include "runtime/sleep.hpp"
#include "util/thread_name.hpp"
#include "thread_census.hpp"

namespace quillmere::runtime {
namespace {

using namespace std::chrono_literals;
using util::os_thread_name;

std::unique_ptr<Runtime> make_runtime(RuntimeOptions options = {}) {
  auto runtime = Runtime::create(std::move(options));
  EXPECT_TRUE(runtime.has_value()) << runtime.error().message;
  return std::move(*runtime);
}

std::string current_thread_name() {
  char name[64] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

Task<int> add(int a, int b) { co_return a + b; }

Task<std::pair<std::thread::id, Runtime*>> where_it_runs() { co_return std::pair{std::this_thread::get_id(), Runtime::current()}; }

Task<int> throws() {
  throw std::runtime_error("boom");
  co_return 0;
}

TEST(ThreadName, KeepsTheLongestPrefixTheOsAccepts) {
#if defined(__linux__)
  EXPECT_EQ(os_thread_name("quillmere-python"), "quillmere-pytho");
  EXPECT_EQ(os_thread_name("short"), "short");
  // 14 ASCII bytes and a two-byte character: the character does not fit whole.
  EXPECT_EQ(os_thread_name("abcdefghijklmn\xC3\xA9"), "abcdefghijklmn");
#else
  GTEST_SKIP() << "name limits checked on Linux";
#endif
}

TEST(Runtime, RefusesZeroWorkers) {
  auto runtime = Runtime::create({.worker_threads = 0});
  ASSERT_FALSE(runtime.has_value());
  EXPECT_EQ(runtime.error().kind, BuildError::Kind::InvalidWorkerCount);
  EXPECT_EQ(runtime.error().message, "Worker threads cannot be set to 0");
}

// Leaves no file descriptor free, then builds a runtime: the I/O driver
// cannot be made, and the build must say so rather than a task failing later.
[[noreturn]] void build_without_free_descriptors() {
  const int next_free = dup(0);
  close(next_free);
  const rlimit limit{static_cast<rlim_t>(next_free), static_cast<rlim_t>(next_free)};
  setrlimit(RLIMIT_NOFILE, &limit);
  auto runtime = Runtime::create({});
  const std::string expected = std::error_code(EMFILE, std::system_category()).message();
  const bool refused = !runtime && runtime.error().kind == BuildError::Kind::Driver && runtime.error().message == expected;
  std::_Exit(refused ? 0 : 1);
}

TEST(RuntimeDeathTest, ADriverTheSystemRefusesFailsTheBuild) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' own reports need descriptors";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a child process of its own
  EXPECT_EXIT(build_without_free_descriptors(), ::testing::ExitedWithCode(0), "");
#endif
}

// Caps the address space just above what is in use, so that no thread stack
// fits beyond the first two: the build reports the refused worker and joins
// the two already started.
[[noreturn]] void build_without_room_for_stacks() {
  std::ifstream status("/proc/self/status");
  std::string line;
  rlim_t in_use = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) in_use = std::stoull(line.substr(7)) * 1024;
  }
  const rlimit limit{in_use + (20 << 20), in_use + (20 << 20)};  // room for two 8 MiB stacks
  setrlimit(RLIMIT_AS, &limit);
  auto runtime = Runtime::create({.worker_threads = 4});
  const bool refused = !runtime && runtime.error().kind == BuildError::Kind::ThreadStart &&
                       runtime.error().message.rfind("failed to start a worker thread: ", 0) == 0;
  std::_Exit(refused ? 0 : 1);
}

TEST(RuntimeDeathTest, AWorkerTheSystemRefusesFailsTheBuild) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
  if (!testing::can_list_threads()) GTEST_SKIP() << "needs /proc";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(build_without_room_for_stacks(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(Runtime, StartsExactlyItsNamedWorkersAndJoinsThemOnDestruction) {
  if (!testing::can_list_threads()) GTEST_SKIP() << "no /proc/self/task";
  const std::string name = os_thread_name(RuntimeOptions{}.thread_name);
  const std::size_t threads_before = testing::thread_names().size();
  ASSERT_EQ(testing::threads_named(name), 0u);
  {
    auto runtime = make_runtime({.worker_threads = 3});
    EXPECT_EQ(testing::threads_named(name), 3u);
    EXPECT_EQ(testing::thread_names().size(), threads_before + 3);
    EXPECT_EQ(runtime->blocking_pool().thread_count(), 0u);
  }
  EXPECT_TRUE(testing::eventually([&] { return testing::thread_names().size() == threads_before; }));
}

TEST(Runtime, SecondRuntimeDestroyedLeavesTheFirstIntactAndWorking) {
  if (!testing::can_list_threads()) GTEST_SKIP() << "no /proc/self/task";
  auto first = make_runtime({.worker_threads = 2});
  const auto names_with_first = testing::thread_names();
  make_runtime({.worker_threads = 4}).reset();
  EXPECT_TRUE(testing::eventually([&] { return testing::thread_names() == names_with_first; }));
  EXPECT_EQ(first->block_on(add(2, 3)).value(), 5);
}

TEST(Runtime, BlockOnPollsTheTaskOnTheCallingThreadAndReturnsItsValue) {
  auto runtime = make_runtime();
  EXPECT_EQ(runtime->block_on(add(40, 2)).value(), 42);
  const auto [thread, current] = runtime->block_on(where_it_runs()).value();
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(current, runtime.get());
  EXPECT_EQ(Runtime::current(), nullptr);  // only while the call lasts
}

TEST(Runtime, BlockOnFromManyForeignThreadsAtOnce) {
  auto runtime = make_runtime();
  std::atomic<int> sum = 0;
  std::vector<std::thread> callers;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) sum += runtime->block_on(add(t, i)).value();
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(sum.load(), 200 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7) + 8 * (199 * 200 / 2));
}

TEST(Runtime, AnExceptionInTheTaskComesBackAsAnError) {
  auto runtime = make_runtime();
  auto outcome = runtime->block_on(throws());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "boom");
}

Task<void> block_on_from_a_worker(Runtime* runtime, std::promise<bool>* succeeded) {
  succeeded->set_value(runtime->block_on(add(1, 1)).has_value());
  co_return;
}

TEST(Runtime, BlockOnRefusesToWaitOnItsOwnWorker) {
  auto runtime = make_runtime({.worker_threads = 1});
  std::promise<bool> succeeded;
  runtime->spawn(block_on_from_a_worker(runtime.get(), &succeeded));
  EXPECT_FALSE(succeeded.get_future().get());
}

Task<void> throw_detached() {
  throw std::runtime_error("lost in the background");
  co_return;
}

TEST(Runtime, AnExceptionInASpawnedTaskIsReported) {
  auto runtime = make_runtime({.worker_threads = 1});
  ::testing::internal::CaptureStderr();
  runtime->spawn(throw_detached());
  // One worker runs handlers in order: the spawned task and its completion
  // are done before this sleep ends.
  ASSERT_TRUE(runtime->block_on(sleep_for(20ms)).has_value());
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("lost in the background"), std::string::npos) << report;
}

Task<void> sleep_forever() { co_await sleep_for(24h); }

TEST(Runtime, DestructionEndsTasksThatAreStillWaiting) {
  auto runtime = make_runtime();
  for (int i = 0; i < 4; ++i) runtime->spawn(sleep_forever());
  runtime.reset();  // must neither hang nor crash
}

// --- the blocking pool ------------------------------------------------------

// Lambdas are named before a co_await: g++ 12 destroys the captures of a
// lambda temporary in a co_await operand twice.
Task<Result<std::string, TaskError>> name_of_blocking_thread() {
  auto job = [] { return current_thread_name(); };
  co_return co_await run_blocking(std::move(job));
}

// Spawned tasks run on the workers, which must never block: their blocking
// work goes to the pool.
Task<void> report_blocking_thread_name(std::promise<Result<std::string, TaskError>>* out) {
  auto name = co_await name_of_blocking_thread();
  out->set_value(std::move(name));
}

TEST(Runtime, BlockingWorkOfWorkerTasksRunsOnNamedPoolThreadsStartedOnDemandThatEndWhenIdle) {
  auto runtime = make_runtime({.blocking_idle_timeout = 300ms});
  BlockingPool& pool = runtime->blocking_pool();
  EXPECT_EQ(pool.thread_count(), 0u);

  std::promise<Result<std::string, TaskError>> reported;
  runtime->spawn(report_blocking_thread_name(&reported));
  auto name = reported.get_future().get();
  ASSERT_TRUE(name.has_value()) << name.error().message;
#if defined(__linux__)
  EXPECT_EQ(*name, "quillmere-pytho");
#endif
  EXPECT_EQ(pool.thread_count(), 1u);

  EXPECT_TRUE(testing::eventually([&] { return pool.thread_count() == 0; }));
}

// A thread waiting in block_on would only sleep meanwhile, so it does its
// task's blocking work itself and no pool thread starts.
TEST(Runtime, BlockingWorkOfAWaitingCallerRunsOnTheCallersThread) {
  auto runtime = make_runtime();
  auto name = runtime->block_on(name_of_blocking_thread()).value();
  ASSERT_TRUE(name.has_value()) << name.error().message;
  EXPECT_EQ(*name, current_thread_name());
  EXPECT_EQ(runtime->blocking_pool().thread_count(), 0u);
}

// Each job waits until `width` jobs are running at once.
Task<Result<int, TaskError>> rendezvous(std::atomic<int>* running, int width) {
  auto job = [running, width] {
    ++*running;
    while (running->load() < width) std::this_thread::yield();
    return 1;
  };
  co_return co_await run_blocking(std::move(job));
}

Task<void> count_rendezvous(std::atomic<int>* running, int width, std::atomic<int>* done) {
  auto outcome = co_await rendezvous(running, width);  // never inside an if: g++ 12 miscompiles that
  if (outcome.has_value()) ++*done;
}

// Starts `jobs` rendezvous tasks at once and waits for all of them.
Task<int> run_side_by_side(int jobs, int width) {
  std::atomic<int> running = 0;
  std::atomic<int> done = 0;
  for (int i = 0; i < jobs; ++i) Runtime::current()->spawn(count_rendezvous(&running, width, &done));
  while (done.load() < jobs) co_await sleep_for(1ms);
  co_return done.load();
}

TEST(Runtime, BlockingPoolGrowsForJobsThatMustRunTogether) {
  auto runtime = make_runtime();
  EXPECT_EQ(runtime->block_on(run_side_by_side(8, 8)).value(), 8);
  EXPECT_EQ(runtime->blocking_pool().thread_count(), 8u);
}

TEST(Runtime, BlockingPoolQueuesJobsBeyondItsLimit) {
  auto runtime = make_runtime({.max_blocking_threads = 2});
  EXPECT_EQ(runtime->block_on(run_side_by_side(6, 2)).value(), 6);
  EXPECT_EQ(runtime->blocking_pool().thread_count(), 2u);
}

Task<Result<int, TaskError>> blocking_throw() {
  auto job = []() -> int { throw std::runtime_error("statement exploded"); };
  co_return co_await run_blocking(std::move(job));
}

TEST(Runtime, AFailedBlockingJobIsAnErrorValue) {
  auto runtime = make_runtime();
  auto outcome = runtime->block_on(blocking_throw()).value();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "statement exploded");
}

TEST(BlockingPool, RefusesJobsOnceShutDownInsteadOfDroppingThem) {
  BlockingPool pool({});
  pool.shutdown();
  std::optional<std::string> refused;
  pool.submit([&](std::optional<std::string> why) { refused = std::move(why); });
  EXPECT_TRUE(refused.has_value());
  EXPECT_EQ(pool.thread_count(), 0u);
}

}  // namespace
}  // namespace quillmere::runtime
