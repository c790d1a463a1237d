#include "storage/sqlite/statement_cache.hpp"

#include <sqlite3.h>

#include "storage/sqlite/schema.hpp"

namespace quillmere::storage {

namespace {

std::string_view text_of(FixedStatement which) {
  switch (which) {
    case FixedStatement::Insert: return kInsertSnapshot;
    case FixedStatement::SelectById: return kSelectSnapshot;
    case FixedStatement::Delete: return kDeleteSnapshot;
    case FixedStatement::Checkpoint: return kCheckpoint;
    case FixedStatement::Count: return kCountSnapshots;
    case FixedStatement::HealthCheck: return kHealthCheck;
  }
  return kHealthCheck;
}

}  // namespace

Result<StatementLease, std::string> StatementCache::take(FixedStatement which) {
  std::optional<Statement>& slot = statements_[static_cast<std::size_t>(which)];
  if (!slot) {
    auto prepared = Statement::prepare(db_, text_of(which));
    if (!prepared) return fail(std::move(prepared.error()));
    slot.emplace(std::move(*prepared));
  }
  return StatementLease(*slot);
}

void StatementCache::widen_page_cache_once() {
  if (page_cache_widened_) return;
  page_cache_widened_ = true;
  sqlite3_exec(db_, kWidenPageCache.data(), nullptr, nullptr, nullptr);
}

void StatementCache::clear() {
  for (auto& slot : statements_) slot.reset();
}

}  // namespace quillmere::storage
