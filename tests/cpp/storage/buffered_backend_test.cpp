#include "storage/buffered_backend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "storage/sqlite/backend.hpp"
#include "storage_fixture.hpp"

namespace quillmere::storage {
namespace {

using testing::decision;
using testing::run;
using testing::test_runtime;

// An inner backend that records the order of its saves and the thread each
// ran on, fails or throws for decisions named so, and holds a save named
// "hold" until it is let go.
class ScriptedBackend final : public StorageBackend {
 public:
  StorageTask<std::string> save(const records::Snapshot& snapshot) const override {
    co_return snapshot.metadata.snapshot_id.to_string();
  }
  StorageTask<std::string> save_decision(const records::DecisionSnapshot& decision) const override {
    std::string name = decision.function_name;
    std::string id = decision.metadata.snapshot_id.to_string();
    {
      std::lock_guard lock(mutex_);
      order_.push_back(name);
      last_thread_ = std::this_thread::get_id();
    }
    if (name == "hold") {
      holding_ = true;
      while (holding_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (name == "throw") throw std::runtime_error("inner backend broke");
    if (name == "fail") co_return fail(StorageError::connection("Failed to insert snapshot: disk full"));
    co_return id;
  }
  StorageTask<records::Snapshot> load(std::string) const override { co_return fail(StorageError::not_found("-")); }
  StorageTask<records::DecisionSnapshot> load_decision(std::string) const override {
    co_return fail(StorageError::not_found("-"));
  }
  StorageTask<std::vector<records::Snapshot>> query(records::SnapshotQuery) const override {
    co_return std::vector<records::Snapshot>{};
  }
  StorageTask<bool> delete_(std::string) const override { co_return false; }
  StorageTask<FlushResult> flush() const override { co_return FlushResult{}; }
  StorageTask<bool> health_check() const override { co_return true; }

  std::vector<std::string> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }
  std::thread::id last_thread() const {
    std::lock_guard lock(mutex_);
    return last_thread_;
  }
  bool holding() const { return holding_; }
  void let_go() const { holding_ = false; }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> order_;
  mutable std::thread::id last_thread_;
  mutable std::atomic<bool> holding_ = false;
};

std::shared_ptr<BufferedBackend> buffered(std::shared_ptr<const StorageBackend> inner, size_t size = 4) {
  auto made = BufferedBackend::create(std::move(inner), size, test_runtime());
  EXPECT_TRUE(made.has_value());
  return made.value_or(nullptr);
}

TEST(BufferedBackend, RefusesAnEmptyBuffer) {
  auto made = BufferedBackend::create(std::make_shared<ScriptedBackend>(), 0, test_runtime());
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "mpsc bounded channel requires buffer > 0");
}

TEST(BufferedBackend, SavesThroughTheInnerBackendWhichThenHoldsTheDecision) {
  auto inner = SqliteBackend::in_memory();
  ASSERT_TRUE(inner.has_value());
  auto shared_inner = std::make_shared<SqliteBackend>(*inner);
  auto backend = buffered(shared_inner, 1);
  auto d = decision("classify");
  EXPECT_EQ(run(backend->save_decision(d)).value(), d.metadata.snapshot_id.to_string());
  EXPECT_EQ(run(inner->load_decision(d.metadata.snapshot_id.to_string())).value(), d);
}

TEST(BufferedBackend, AnInnerErrorGoesBackUnchangedAndTheWriterGoesOn) {
  auto backend = buffered(std::make_shared<ScriptedBackend>());
  auto failed = run(backend->save_decision(decision("fail")));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().display(), "Connection error: Failed to insert snapshot: disk full");
  EXPECT_TRUE(run(backend->save_decision(decision("next"))).has_value());
}

TEST(BufferedBackend, ManyCallersEachGetTheirOwnResultThroughABufferOfOne) {
  auto inner = std::make_shared<ScriptedBackend>();
  auto backend = buffered(inner, 1);
  std::vector<std::thread> callers;
  std::atomic<int> right = 0;
  for (int t = 0; t < 8; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        auto d = decision("caller-" + std::to_string(t));
        if (run(backend->save_decision(d)) == d.metadata.snapshot_id.to_string()) ++right;
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(right.load(), 200);
  EXPECT_EQ(inner->order().size(), 200u);
}

TEST(BufferedBackend, OneCallersSavesAreWrittenInTheOrderSent) {
  auto inner = std::make_shared<ScriptedBackend>();
  auto backend = buffered(inner);
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(run(backend->save_decision(decision(name))).has_value());
  EXPECT_EQ(inner->order(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(BufferedBackend, ReleasingTheBackendEndsTheWriterAndReleasesTheInnerBackend) {
  auto inner = std::make_shared<ScriptedBackend>();
  std::weak_ptr<const StorageBackend> watch = inner;
  auto backend = buffered(std::move(inner));
  ASSERT_TRUE(run(backend->save_decision(decision("x"))).has_value());
  backend.reset();
  // The writer lets go once it has seen the channel close, on a worker thread.
  for (int waited = 0; !watch.expired() && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(watch.expired());
}

TEST(BufferedBackend, AfterTheWriterEndedAbnormallyCallsFailAsWorkerDiedThenChannelClosed) {
  auto backend = buffered(std::make_shared<ScriptedBackend>());
  ::testing::internal::CaptureStderr();  // the runtime reports the escaped exception
  auto died = run(backend->save_decision(decision("throw")));
  ASSERT_FALSE(died.has_value());
  EXPECT_EQ(died.error().display(), "Connection error: Worker died");
  auto closed = run(backend->save_decision(decision("after")));
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().display(), "IO error: channel closed");
}

// Saves until one runs on the calling thread: the writer was idle and the
// caller did its work. It stays idle while nobody else sends.
bool wait_until_callers_write(const BufferedBackend& backend, const ScriptedBackend& inner) {
  for (int tries = 0; tries < 5000; ++tries) {
    if (!run(backend.save_decision(decision("probe"))).has_value()) return false;
    if (inner.last_thread() == std::this_thread::get_id()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The writer's work, done by the writer task or by a caller in its turn, is
// one save at a time in the order sent, however it dies: the save that
// throws is answered "Worker died", so is the one queued behind it, and
// every later one finds the channel closed.
TEST(BufferedBackend, WhoeverWritesSavesOneAtATimeAndAThrowEndsTheWriterForEveryone) {
  for (bool caller_throws : {true, false}) {
    SCOPED_TRACE(caller_throws ? "the caller in the writer's turn throws" : "the writer task throws");
    auto inner = std::make_shared<ScriptedBackend>();
    auto backend = buffered(inner);
    ASSERT_TRUE(wait_until_callers_write(*backend, *inner));
    std::thread holder([&] { EXPECT_TRUE(run(backend->save_decision(decision("hold"))).has_value()); });
    while (!inner->holding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Queued behind the held save: nothing of theirs runs until it is done.
    std::optional<StorageResult<std::string>> first, second;
    std::thread first_caller([&] { first = run(backend->save_decision(decision(caller_throws ? "a" : "throw"))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread second_caller([&] { second = run(backend->save_decision(decision("b"))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(inner->order().back(), "hold");
    ::testing::internal::CaptureStderr();
    inner->let_go();
    holder.join();
    first_caller.join();
    second_caller.join();
    if (caller_throws) {
      std::vector<std::string> order = inner->order();
      std::erase(order, "probe");
      EXPECT_EQ(order, (std::vector<std::string>{"hold", "a", "b"}));
      ASSERT_TRUE(wait_until_callers_write(*backend, *inner));
      auto died = run(backend->save_decision(decision("throw")));
      ASSERT_FALSE(died.has_value());
      EXPECT_EQ(died.error().display(), "Connection error: Worker died");
    } else {
      ASSERT_TRUE(first && second);
      EXPECT_EQ(first->error().display(), "Connection error: Worker died");
      EXPECT_EQ(second->error().display(), "Connection error: Worker died");
    }
    auto closed = run(backend->save_decision(decision("after")));
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(closed.has_value());
    EXPECT_EQ(closed.error().display(), "IO error: channel closed");
  }
}

// From Python a save over SQLite runs at once on the calling thread when the
// writer is idle; other inner backends always go through the task.
TEST(BufferedBackend, SavesAtOnceOnlyOverSqliteAndOnlyWhileTheWriterIsIdle) {
  auto scripted = buffered(std::make_shared<ScriptedBackend>());
  EXPECT_FALSE(scripted->save_decision_now(decision("x")).has_value());

  auto inner = SqliteBackend::in_memory();
  ASSERT_TRUE(inner.has_value());
  auto backend = buffered(std::make_shared<SqliteBackend>(*inner));
  auto d = decision("now");
  std::optional<StorageResult<std::string>> saved;
  for (int tries = 0; tries < 5000 && !saved; ++tries) {
    saved = backend->save_decision_now(d);
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->value(), d.metadata.snapshot_id.to_string());
  EXPECT_EQ(run(inner->load_decision(d.metadata.snapshot_id.to_string())).value(), d);
}

}  // namespace
}  // namespace quillmere::storage
