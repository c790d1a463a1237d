// The readers of the records' JSON form: one Shape per record, made from its
// table (json_schema.hpp), with the reader of each field chosen by its type.
#include <optional>
#include <utility>
#include <vector>

#include "json/typed_read.hpp"
#include "records/json_form.hpp"
#include "records/json_schema.hpp"

namespace quillmere::records {
namespace {

using json::Reader;

// Records as they are before the reader fills them.
template <class T>
T blank() { return T(); }
template <>
Input blank<Input>() { return Input("", json::Value(), ""); }
template <>
Output blank<Output>() { return Output("", json::Value(), ""); }
template <>
ModelParameters blank<ModelParameters>() { return ModelParameters(""); }
template <>
HardwareMetadata blank<HardwareMetadata>() { return HardwareMetadata("", ""); }
template <>
AgentMetadata blank<AgentMetadata>() { return AgentMetadata("", ""); }
template <>
ToolCallMetadata blank<ToolCallMetadata>() { return ToolCallMetadata("", "", ""); }
template <>
ExperimentMetadata blank<ExperimentMetadata>() { return ExperimentMetadata("", 0, 0); }

// A snapshot type is its variant name as a string, or an object whose only
// member is the name with the value null.
bool read_variant_name(Reader& in, SnapshotType& out) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '"') return in.invalid_type("variant identifier");
  in.eat();
  std::string_view text;
  if (!in.read_string_body(text)) return false;
  auto type = snapshot_type_from_name(text);
  if (!type) {
    in.fail_unplaced("unknown variant `" + std::string(text) + "`, expected one of `Decision`, `Batch`, `Session`");
    in.place_error();
    return false;
  }
  out = *type;
  return true;
}

bool read_unit(Reader& in) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != 'n') return in.invalid_type("unit");
  in.eat();
  return in.read_ident("ull");
}

bool read_snapshot_type(Reader& in, SnapshotType& out) {
  int c = in.peek_token();
  if (c == '"') return read_variant_name(in, out);
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '{') return in.fail_at_peek("expected value");
  if (!in.enter()) return false;
  in.eat();
  bool ok = read_variant_name(in, out) && in.expect_colon() && read_unit(in);
  in.leave();
  if (!ok) return false;
  c = in.peek_token();
  if (c == '}') {
    in.eat();
    return true;
  }
  return in.fail_here(c == Reader::kEnd ? "EOF while parsing an object" : "expected value");
}

// The value of one field, by its type.
bool read_member(Reader& in, std::string& out) { return json::read_string(in, out); }
bool read_member(Reader& in, json::Value& out) { return in.read_value(out); }
bool read_member(Reader& in, double& out) { return json::read_f64(in, out); }
bool read_member(Reader& in, float& out) { return json::read_f32(in, out); }
bool read_member(Reader& in, uint32_t& out) { return json::read_u32(in, out); }
bool read_member(Reader& in, int64_t& out) { return json::read_i64(in, out); }
bool read_member(Reader& in, Uuid& out) { return json::read_uuid(in, out); }
bool read_member(Reader& in, Timestamp& out) { return json::read_timestamp(in, out); }
bool read_member(Reader& in, SnapshotType& out) { return read_snapshot_type(in, out); }

template <schema::Record R>
bool read_record(Reader& in, R& out);

template <schema::Record R>
bool read_member(Reader& in, R& out) { return read_record(in, out); }

// read_member for one type, as the function that lists, maps and optional
// values read their elements with.
template <class T>
bool read_element(Reader& in, T& out) { return read_member(in, out); }

template <class T>
bool read_member(Reader& in, std::optional<T>& out) { return json::read_optional(in, out, blank<T>(), read_element<T>); }

template <class T>
bool read_member(Reader& in, std::vector<T>& out) { return json::read_list(in, out, blank<T>(), read_element<T>); }

template <class V>
bool read_member(Reader& in, Map<V>& out) { return json::read_map(in, out, read_element<V>); }

template <class R, size_t I>
bool read_field(Reader& in, R& out) { return read_member(in, out.*schema::kField<R, I>.member); }

// "struct Input" in invalid-type errors, "struct Input with 4 elements" in
// invalid-length ones.
template <class R>
constexpr schema::ShortText type_name() {
  schema::ShortText text;
  text += "struct ";
  text += schema::Table<R>::name;
  return text;
}

template <class R>
constexpr schema::ShortText length_text() {
  schema::ShortText text = type_name<R>();
  text += " with ";
  text += schema::kFieldCount<R>;
  text += " elements";
  return text;
}

template <class R>
inline constexpr schema::ShortText kTypeName = type_name<R>();
template <class R>
inline constexpr schema::ShortText kLengthText = length_text<R>();

template <class R>
constexpr auto make_shape() {
  return []<size_t... I>(std::index_sequence<I...>) {
    return json::Shape<R, sizeof...(I)>{
        kTypeName<R>.view(), kLengthText<R>.view(),
        {{json::Field<R>{schema::kField<R, I>.key, schema::kField<R, I>.presence, &read_field<R, I>}...}}};
  }(std::make_index_sequence<schema::kFieldCount<R>>{});
}

template <class R>
inline constexpr auto kShape = make_shape<R>();

template <schema::Record R>
bool read_record(Reader& in, R& out) { return json::read_record(in, out, kShape<R>); }

template <class R>
Result<R, json::ReadError> read_document(std::string_view text) {
  Reader in(text);
  // Read in place and returned by its one name, so that the record is never
  // moved out of a local into the result.
  Result<R, json::ReadError> result;
  if (!read_record(in, *result) || !in.end_document()) result = fail(in.error());
  return result;
}

}  // namespace

Result<DecisionSnapshot, json::ReadError> decision_from_json(std::string_view text) {
  return read_document<DecisionSnapshot>(text);
}

Result<Snapshot, json::ReadError> snapshot_from_json(std::string_view text) {
  return read_document<Snapshot>(text);
}

}  // namespace quillmere::records
