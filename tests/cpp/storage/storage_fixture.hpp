#pragma once
// What the storage tests share: one runtime for the whole program, a fresh
// temporary folder per test, records stamped at chosen times, and a plain
// SQLite connection to look at the database file from outside the backend.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "records/snapshot.hpp"
#include "runtime/runtime.hpp"
#include "storage/sqlite/backend.hpp"

namespace quillmere::storage::testing {

inline runtime::Runtime& test_runtime() {
  static std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create({}));
  return *runtime;
}

// Runs a storage operation to its end from the test's thread.
template <class T>
StorageResult<T> run(StorageTask<T> task) {
  auto outcome = test_runtime().block_on(std::move(task));
  if (!outcome) return fail(StorageError::connection("test could not run the task: " + outcome.error().message));
  return std::move(*outcome);
}

// Seconds since the epoch of 2025-01-02 03:04:05 UTC.
inline constexpr int64_t kBaseSeconds = 1735787045;

inline Timestamp at(int64_t seconds_after_base, uint32_t nanoseconds = 0) {
  return Timestamp{kBaseSeconds + seconds_after_base, nanoseconds};
}

inline records::DecisionSnapshot decision(std::string function_name, Timestamp when = at(0)) {
  records::DecisionSnapshot d(std::move(function_name));
  d.metadata.timestamp = when;
  return d;
}

inline records::Snapshot snapshot_of(std::vector<records::DecisionSnapshot> decisions, Timestamp when = at(0),
                                     records::SnapshotType type = records::SnapshotType::Batch) {
  records::Snapshot s(type);
  for (auto& d : decisions) s.add_decision(std::move(d));
  s.metadata.timestamp = when;
  return s;
}

// A plain connection for reading and changing a database file behind the
// backend's back.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (message ? message : "?");
    }
    sqlite3_free(message);
  }

  // The rows of `sql`, each column as text (NULL as std::nullopt).
  std::vector<std::vector<std::optional<std::string>>> rows(const std::string& sql) {
    std::vector<std::vector<std::optional<std::string>>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      auto& row = out.emplace_back();
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        if (text) row.emplace_back(std::string(reinterpret_cast<const char*>(text)));
        else row.emplace_back(std::nullopt);
      }
    }
    sqlite3_finalize(stmt);
    return out;
  }

  std::string value(const std::string& sql) {
    auto all = rows(sql);
    return all.empty() || all[0].empty() || !all[0][0] ? std::string("<none>") : *all[0][0];
  }

  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A fresh folder per test, removed afterwards.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("quill-storage-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path file(const std::string& name = "snapshots.db") const { return dir_ / name; }

  SqliteBackend open_file(const std::string& name = "snapshots.db") {
    auto backend = SqliteBackend::open(file(name).string());
    EXPECT_TRUE(backend.has_value()) << backend.error().display();
    return std::move(*backend);
  }

  static SqliteBackend memory() {
    auto backend = SqliteBackend::in_memory();
    EXPECT_TRUE(backend.has_value()) << backend.error().display();
    return std::move(*backend);
  }

  std::filesystem::path dir_;
};

}  // namespace quillmere::storage::testing
