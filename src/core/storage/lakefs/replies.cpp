#include "storage/lakefs/replies.hpp"

#include "json/typed_read.hpp"

namespace quillmere::storage {
namespace {

using json::Presence;
using json::Reader;

constexpr Presence kRequired = Presence::Required;
constexpr Presence kOptional = Presence::Optional;
// A missing key keeps the blank record's value; null is still a wrong type.
constexpr Presence kDefaulted = Presence::Defaulted;
constexpr Presence kRepeatable = Presence::Repeatable;

bool read_text(Reader& in, std::string& out) { return json::read_string(in, out); }

// An optional text that stays empty when absent or null.
bool read_text_or_empty(Reader& in, std::string& out) {
  std::optional<std::string> text;
  if (!json::read_optional(in, text, std::string(), json::read_string)) return false;
  out = text.value_or(std::string());
  return true;
}

bool read_optional_u64(Reader& in, std::optional<uint64_t>& out) {
  return json::read_optional(in, out, uint64_t{0}, json::read_u64);
}

// A field that may come under several keys: a second key for the same field
// is a duplicate, and a record that names none of them misses it.
bool read_aliased_text(Reader& in, std::optional<std::string>& out, std::string_view field) {
  if (out) return in.fail_unplaced("duplicate field `" + std::string(field) + "`");
  out.emplace();
  return json::read_string(in, *out);
}

bool require_alias(Reader& in, const std::optional<std::string>& value, std::string_view field) {
  if (value) return true;
  in.fail_unplaced("missing field `" + std::string(field) + "`");
  in.place_error();
  return false;
}

template <class R, class Read>
Result<R, json::ReadError> read_document(std::string_view text, Read read) {
  Reader in(text);
  R record;
  if (!read(in, record) || !in.end_document()) return fail(in.error());
  return record;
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

constexpr json::Shape<LoginResponse, 2> kLoginResponse{
    "struct LoginResponse",
    "struct LoginResponse with 2 elements",
    {{{"token", kRequired, [](Reader& in, LoginResponse& r) { return read_text(in, r.token); }},
      {"token_expiration", kOptional,
       [](Reader& in, LoginResponse& r) { return read_optional_u64(in, r.token_expiration); }}}}};

constexpr json::Shape<StsCredentials, 4> kStsCredentials{
    "struct StsCredentials",
    "struct StsCredentials with 4 elements",
    {{{"AccessKeyId", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.access_key_id); }},
      {"SecretAccessKey", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.secret_access_key); }},
      {"SessionToken", kRequired, [](Reader& in, StsCredentials& r) { return read_text(in, r.session_token); }},
      {"Expiration", kOptional, [](Reader& in, StsCredentials& r) { return read_optional_u64(in, r.expiration); }}}}};

constexpr json::Shape<StsCredentials, 1> kStsResponse{
    "struct StsResponse",
    "struct StsResponse with 1 element",
    {{{"Credentials", kRequired,
       [](Reader& in, StsCredentials& r) { return json::read_record(in, r, kStsCredentials); }}}}};

struct IamKeys {
  std::optional<std::string> access_key_id;
  std::optional<std::string> secret_access_key;
  std::optional<std::string> token;
  bool token_given = false;  // a null token is absent, yet the field was given
};

bool read_iam_token(Reader& in, IamKeys& r) {
  if (r.token_given) return in.fail_unplaced("duplicate field `Token`");
  r.token_given = true;
  return json::read_optional(in, r.token, std::string(), json::read_string);
}

constexpr json::Shape<IamKeys, 7> kIamKeys{
    "struct IamCredentials",
    "struct IamCredentials with 3 elements",
    {{{"AccessKeyId", kRepeatable, [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.access_key_id, "AccessKeyId"); }},
      {"accessKeyId", kRepeatable, [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.access_key_id, "AccessKeyId"); }},
      {"SecretAccessKey", kRepeatable,
       [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.secret_access_key, "SecretAccessKey"); }},
      {"secretAccessKey", kRepeatable,
       [](Reader& in, IamKeys& r) { return read_aliased_text(in, r.secret_access_key, "SecretAccessKey"); }},
      {"Token", kRepeatable, read_iam_token},
      {"token", kRepeatable, read_iam_token},
      {"SessionToken", kRepeatable, read_iam_token}}}};

constexpr json::Shape<IamCredentials, 3> kIamArray{
    "struct IamCredentials",
    "struct IamCredentials with 3 elements",
    {{{"AccessKeyId", kRequired, [](Reader& in, IamCredentials& r) { return read_text(in, r.access_key_id); }},
      {"SecretAccessKey", kRequired, [](Reader& in, IamCredentials& r) { return read_text(in, r.secret_access_key); }},
      {"Token", kOptional, [](Reader& in, IamCredentials& r) {
         return json::read_optional(in, r.token, std::string(), json::read_string);
       }}}}};

bool read_iam(Reader& in, IamCredentials& out) {
  if (in.peek_token() != '{') return json::read_record(in, out, kIamArray);
  IamKeys keys;
  if (!json::read_record(in, keys, kIamKeys) || !require_alias(in, keys.access_key_id, "AccessKeyId") ||
      !require_alias(in, keys.secret_access_key, "SecretAccessKey")) {
    return false;
  }
  out.access_key_id = std::move(*keys.access_key_id);
  out.secret_access_key = std::move(*keys.secret_access_key);
  out.token = std::move(keys.token);
  return true;
}

template <class R, size_t N>
auto record_reader(const json::Shape<R, N>& shape) {
  return [&shape](Reader& in, R& out) { return json::read_record(in, out, shape); };
}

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
Result<LoginResponse, json::ReadError> read_login_response(std::string_view text) {
  return read_document<LoginResponse>(text, record_reader(kLoginResponse));
}
Result<StsCredentials, json::ReadError> read_sts_response(std::string_view text) {
  return read_document<StsCredentials>(text, record_reader(kStsResponse));
}
Result<IamCredentials, json::ReadError> read_iam_credentials(std::string_view text) {
  return read_document<IamCredentials>(text, read_iam);
}

}  // namespace quillmere::storage
