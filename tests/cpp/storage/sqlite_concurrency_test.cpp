#include <gtest/gtest.h>

#include <asio/experimental/awaitable_operators.hpp>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/blocking.hpp"
#include "storage/sqlite/backend.hpp"
#include "storage_fixture.hpp"

namespace quillmere::storage {
namespace {

using namespace asio::experimental::awaitable_operators;
using testing::decision;
using testing::RawDatabase;
using testing::run;
using SqliteConcurrencyTest = testing::StorageTest;

runtime::Task<std::pair<StorageResult<std::string>, StorageResult<bool>>> save_and_check_together(
    const SqliteBackend* backend, const records::DecisionSnapshot* d) {
  // Both operations are created before either is awaited.
  auto save = backend->save_decision(*d);
  auto health = backend->health_check();
  auto [saved, healthy] = co_await (std::move(save) && std::move(health));
  co_return std::pair{std::move(saved), std::move(healthy)};
}

TEST_F(SqliteConcurrencyTest, OperationsStartedTogetherEachGetTheirOwnResult) {
  auto backend = memory();
  auto d = decision("f");
  auto both = testing::test_runtime().block_on(save_and_check_together(&backend, &d)).value();
  EXPECT_EQ(both.first.value(), d.metadata.snapshot_id.to_string());
  EXPECT_TRUE(both.second.value());
}

TEST_F(SqliteConcurrencyTest, TwoBackendsWritingOneFileAtOnceLoseNoRow) {
  auto first = open_file();
  auto second = open_file();
  constexpr int kPerWriter = 150;
  std::vector<std::thread> writers;
  std::vector<std::string> failures[2];
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      const SqliteBackend& backend = w == 0 ? first : second;
      for (int i = 0; i < kPerWriter; ++i) {
        auto saved = run(backend.save_decision(decision("writer" + std::to_string(w))));
        if (!saved) failures[w].push_back(saved.error().display());
      }
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_TRUE(failures[0].empty()) << failures[0].front();
  EXPECT_TRUE(failures[1].empty()) << failures[1].front();

  RawDatabase raw(file());
  EXPECT_EQ(raw.value("SELECT COUNT(*) FROM snapshots"), std::to_string(2 * kPerWriter));
  // Each backend sees the other's rows.
  EXPECT_EQ(run(first.flush()).value().snapshot_count, 2u * kPerWriter);
}

TEST_F(SqliteConcurrencyTest, AWriteWaitsForAnotherConnectionsLockInsteadOfFailing) {
  auto backend = open_file();
  RawDatabase raw(file());
  raw.exec("BEGIN IMMEDIATE");  // holds the write lock
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    raw.exec("COMMIT");
  });
  auto saved = run(backend.save_decision(decision("patient")));
  release.join();
  EXPECT_TRUE(saved.has_value()) << saved.error().display();
}

}  // namespace
}  // namespace quillmere::storage
