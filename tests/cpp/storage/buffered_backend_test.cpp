#include "storage/buffered_backend.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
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

// An inner backend that records the order of its saves and fails or throws
// for decisions named so.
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

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> order_;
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

}  // namespace
}  // namespace quillmere::storage
