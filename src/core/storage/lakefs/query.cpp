// The query of the lakeFS backend: the snapshot listing, page by page, each
// listed snapshot loaded and filtered in memory. There is no index.
#include <algorithm>

#include "storage/content_filter.hpp"
#include "storage/lakefs/backend.hpp"

namespace quillmere::storage {
namespace {

using records::Snapshot;
using records::SnapshotQuery;

// The id of a listed object "…/{id}.json"; absent for any other name.
std::optional<std::string> listed_id(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  constexpr std::string_view kSuffix = ".json";
  if (name.size() < kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return std::nullopt;
  return std::string(name.substr(0, name.size() - kSuffix.size()));
}

bool in_time_window(const Snapshot& snapshot, const SnapshotQuery& query) {
  const Timestamp& t = snapshot.metadata.timestamp;
  return (!query.start_time || t >= *query.start_time) && (!query.end_time || t <= *query.end_time);
}

// The offset of the next page, when the server says there is one. An offset
// that does not move on ends the listing rather than asking for the same page.
std::optional<std::string> next_page(const ListResponse& page, const std::optional<std::string>& after) {
  if (!page.pagination || !page.pagination->has_more || page.pagination->next_offset.empty()) return std::nullopt;
  if (after && *after == page.pagination->next_offset) return std::nullopt;
  return page.pagination->next_offset;
}

}  // namespace

StorageTask<std::vector<Snapshot>> LakeFSBackend::run_query(LakeFSBackend self, SnapshotQuery query) {
  std::vector<Snapshot> result;
  const uint64_t limit = query.limit.value_or(UINT64_MAX);
  const uint64_t offset = query.offset.value_or(0);
  uint64_t skipped = 0;
  std::optional<std::string> after;
  for (;;) {
    auto listing = self.rest_.list_objects(after);
    auto page = co_await std::move(listing);
    if (!page) co_return fail(std::move(page.error()));
    for (const ObjectInfo& entry : page->results) {
      if (result.size() >= limit) break;
      if (entry.type != "object") continue;
      auto id = listed_id(entry.path);
      if (!id) continue;
      auto loading = self.load_unmasked(std::move(*id));
      auto snapshot = co_await std::move(loading);
      // An object that cannot be loaded is passed over.
      if (!snapshot || !in_time_window(*snapshot, query) || !passes_content_filters(*snapshot, query)) continue;
      if (skipped < offset) {
        ++skipped;
        continue;
      }
      result.push_back(std::move(*snapshot));
    }
    if (result.size() >= limit) break;
    after = next_page(*page, after);
    if (!after) break;
  }
  // Offset and limit pick matches in listing order; only the page is ordered by time.
  std::stable_sort(result.begin(), result.end(), [](const Snapshot& a, const Snapshot& b) {
    return a.metadata.timestamp > b.metadata.timestamp;
  });
  co_return result;
}

StorageTask<std::vector<Snapshot>> LakeFSBackend::query(SnapshotQuery query) const {
  return secrets_masked(rest_.auth(), run_query(*this, std::move(query)));
}

}  // namespace quillmere::storage
