#pragma once
// The backend's fixed statements, prepared once per connection and kept for
// its lifetime: preparing is a good part of a short operation (a load by id,
// a health check). The query's statement depends on its filters and is
// prepared for each call instead.
//
// A cache belongs to one connection and is used only under its lock. Every
// statement is handed out as a lease that resets it and clears its bindings
// when it ends, so no statement keeps a read transaction open or a value of
// an earlier call between operations.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "storage/sqlite/statement.hpp"
#include "util/result.hpp"

struct sqlite3;

namespace quillmere::storage {

enum class FixedStatement { Insert, SelectById, Delete, Checkpoint, Count, HealthCheck };

class StatementLease {
 public:
  explicit StatementLease(Statement& statement) : statement_(&statement) {}
  StatementLease(StatementLease&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
  StatementLease& operator=(StatementLease&&) = delete;
  ~StatementLease() {
    if (statement_ != nullptr) statement_->reset();
  }

  Statement& statement() { return *statement_; }

 private:
  Statement* statement_;
};

class StatementCache {
 public:
  explicit StatementCache(sqlite3* db) : db_(db) {}

  // The statement, prepared on first use; a statement that fails to prepare
  // gives SQLite's text and is tried again on the next call.
  Result<StatementLease, std::string> take(FixedStatement which);

  // Finalizes every statement, as closing the connection needs.
  void clear();

  // Called before each read; the first widens the connection's page cache
  // (see kWidenPageCache). Only speed depends on it, so a failure is ignored.
  void widen_page_cache_once();

 private:
  static constexpr std::size_t kCount = static_cast<std::size_t>(FixedStatement::HealthCheck) + 1;

  sqlite3* db_;
  std::array<std::optional<Statement>, kCount> statements_;
  bool page_cache_widened_ = false;
};

}  // namespace quillmere::storage
