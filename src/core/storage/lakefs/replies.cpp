#include "storage/lakefs/replies.hpp"

#include "storage/lakefs/reply_fields.hpp"

namespace quillmere::storage {
namespace {

using namespace reply_fields;

// An optional text that stays empty when absent or null.
bool read_text_or_empty(Reader& in, std::string& out) {
  std::optional<std::string> text;
  if (!json::read_optional(in, text, std::string(), json::read_string)) return false;
  out = text.value_or(std::string());
  return true;
}

constexpr json::Shape<ObjectStats, 6> kObjectStats{
    "struct ObjectStats",
    "struct ObjectStats with 6 elements",
    {{{"path", kRequired, [](Reader& in, ObjectStats& r) { return read_text(in, r.path); }},
      {"physical_address", kDefaulted, [](Reader& in, ObjectStats& r) { return read_text(in, r.physical_address); }},
      {"size_bytes", kRequired, [](Reader& in, ObjectStats& r) { return json::read_u64(in, r.size_bytes); }},
      {"content_type", kDefaulted, [](Reader& in, ObjectStats& r) { return read_text(in, r.content_type); }},
      {"mtime", kDefaulted, [](Reader& in, ObjectStats& r) { return json::read_i64(in, r.mtime); }},
      {"checksum", kDefaulted, [](Reader& in, ObjectStats& r) { return read_text(in, r.checksum); }}}}};

// ObjectInfo in its object form reads "type" or "path_type" into one slot.
struct ObjectInfoKeys {
  std::optional<std::string> path;
  std::optional<std::string> type;
};

constexpr json::Shape<ObjectInfoKeys, 3> kObjectInfoKeys{
    "struct ObjectInfo",
    "struct ObjectInfo with 2 elements",
    {{{"path", kRequired, [](Reader& in, ObjectInfoKeys& r) { return read_aliased_text(in, r.path, "path"); }},
      {"type", kRepeatable, [](Reader& in, ObjectInfoKeys& r) { return read_aliased_text(in, r.type, "type"); }},
      {"path_type", kRepeatable, [](Reader& in, ObjectInfoKeys& r) { return read_aliased_text(in, r.type, "type"); }}}}};

constexpr json::Shape<ObjectInfo, 2> kObjectInfoArray{
    "struct ObjectInfo",
    "struct ObjectInfo with 2 elements",
    {{{"path", kRequired, [](Reader& in, ObjectInfo& r) { return read_text(in, r.path); }},
      {"type", kRequired, [](Reader& in, ObjectInfo& r) { return read_text(in, r.type); }}}}};

bool read_object_info(Reader& in, ObjectInfo& out) {
  if (in.peek_token() != '{') return json::read_record(in, out, kObjectInfoArray);
  ObjectInfoKeys keys;
  if (!json::read_record(in, keys, kObjectInfoKeys) || !require_alias(in, keys.type, "type")) return false;
  out.path = std::move(*keys.path);
  out.type = std::move(*keys.type);
  return true;
}

constexpr json::Shape<Pagination, 2> kPagination{
    "struct Pagination",
    "struct Pagination with 2 elements",
    {{{"has_more", kRequired, [](Reader& in, Pagination& r) { return json::read_bool(in, r.has_more); }},
      {"next_offset", kOptional, [](Reader& in, Pagination& r) { return read_text_or_empty(in, r.next_offset); }}}}};

// Where the next page starts is not part of the listing: a "pagination" member
// in another shape is passed over as any key the listing does not name, and
// the last well-formed one counts.
bool read_pagination(Reader& in, ListResponse& r) {
  in.peek_token();
  const size_t start = in.offset();
  if (!in.skip_value()) return false;
  Reader own(in.input_since(start));
  Pagination pagination;
  if (json::read_record(own, pagination, kPagination) && own.end_document()) r.pagination = std::move(pagination);
  return true;
}

constexpr json::Shape<ListResponse, 2> kListResponse{
    "struct ListResponse",
    "struct ListResponse with 1 element",
    {{{"results", kRequired,
       [](Reader& in, ListResponse& r) { return json::read_list(in, r.results, ObjectInfo{}, read_object_info); }},
      {"pagination", kRepeatable, read_pagination}}}};

constexpr json::Shape<CommitResponse, 1> kCommitResponse{
    "struct CommitResponse",
    "struct CommitResponse with 1 element",
    {{{"id", kRequired, [](Reader& in, CommitResponse& r) { return read_text(in, r.id); }}}}};

}  // namespace

Result<ObjectStats, json::ReadError> read_object_stats(std::string_view text) {
  return read_document<ObjectStats>(text, record_reader(kObjectStats));
}
Result<ListResponse, json::ReadError> read_list_response(std::string_view text) {
  return read_document<ListResponse>(text, record_reader(kListResponse));
}
Result<CommitResponse, json::ReadError> read_commit_response(std::string_view text) {
  return read_document<CommitResponse>(text, record_reader(kCommitResponse));
}

}  // namespace quillmere::storage
