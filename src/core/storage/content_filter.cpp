#include "storage/content_filter.hpp"

#include <algorithm>

namespace quillmere::storage {

namespace {

bool decision_matches(const records::DecisionSnapshot& decision, const records::SnapshotQuery& query) {
  if (query.function_name && decision.function_name != *query.function_name) return false;
  if (query.module_name && decision.module_name != query.module_name) return false;
  if (query.model_name &&
      (!decision.model_parameters || decision.model_parameters->model_name != *query.model_name)) {
    return false;
  }
  if (query.tags) {
    for (const auto& [key, value] : *query.tags) {
      auto found = decision.tags.find(key);
      if (found == decision.tags.end() || found->second != value) return false;
    }
  }
  return true;
}

}  // namespace

bool passes_content_filters(const records::Snapshot& snapshot, const records::SnapshotQuery& query) {
  if (!query.function_name && !query.module_name && !query.model_name && !query.tags) return true;
  return std::any_of(snapshot.decisions.begin(), snapshot.decisions.end(),
                     [&](const records::DecisionSnapshot& decision) { return decision_matches(decision, query); });
}

}  // namespace quillmere::storage
