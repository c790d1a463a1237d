// The writers of the records' JSON form: every key of the record's table
// (json_schema.hpp), always, in its order; absent optional values and floats
// that are not finite as null.
#include <span>
#include <utility>

#include "json/writer.hpp"
#include "records/json_form.hpp"
#include "records/json_schema.hpp"

namespace quillmere::records {
namespace {

using json::append_string;

// The value of one field, by its type.
void append_member(std::string& out, const std::string& text) { append_string(out, text); }
void append_member(std::string& out, const json::Value& value) { json::append_value(out, value); }
void append_member(std::string& out, double value) { json::append_f64(out, value); }  // writes null when not finite
void append_member(std::string& out, float value) { json::append_f32(out, value); }
void append_member(std::string& out, uint32_t value) { json::append_u64(out, value); }
void append_member(std::string& out, int64_t value) { json::append_i64(out, value); }

void append_member(std::string& out, const Uuid& id) {
  out += '"';
  id.append_to(out);
  out += '"';
}

void append_member(std::string& out, Timestamp time) {
  out += '"';
  append_rfc3339(out, time);
  out += '"';
}

void append_member(std::string& out, SnapshotType type) {
  out += '"';
  out += name(type);
  out += '"';
}

template <schema::Record R>
void append_member(std::string& out, const R& record) { append_json(out, record); }

template <class T>
void append_member(std::string& out, const std::optional<T>& value) {
  if (value) append_member(out, *value);
  else out += "null";
}

template <class V>
void append_member(std::string& out, const Map<V>& map) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ',';
    first = false;
    append_string(out, key);
    out += ':';
    append_member(out, value);
  }
  out += '}';
}

template <class List>
void append_list(std::string& out, const List& list) {
  out += '[';
  bool first = true;
  for (const auto& element : list) {
    if (!first) out += ',';
    first = false;
    append_member(out, element);
  }
  out += ']';
}

template <class T>
void append_member(std::string& out, const std::vector<T>& list) { append_list(out, list); }
template <class T, size_t Extent>
void append_member(std::string& out, std::span<const T, Extent> list) { append_list(out, list); }

// `{"key":` before the first field, `,"key":` before the others: one append
// each, as a literal would be.
template <class R, size_t I>
constexpr schema::ShortText key_text() {
  schema::ShortText text;
  text += I == 0 ? "{\"" : ",\"";
  text += schema::kField<R, I>.key;
  text += "\":";
  return text;
}

template <class R, size_t I>
inline constexpr schema::ShortText kKeyText = key_text<R, I>();

// The object of record R from the values of its fields, given in the order of
// its table.
template <class R, class... Values>
void append_fields(std::string& out, const Values&... values) {
  static_assert(sizeof...(Values) == schema::kFieldCount<R>, "one value per field of the record");
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((out.append(kKeyText<R, I>.bytes, kKeyText<R, I>.size), append_member(out, values)), ...);
  }(std::index_sequence_for<Values...>{});
  out += '}';
}

// One function per record, as a nested record's writer is called rather than
// inlined: inlined into one another, the records' writers left the string
// appends of their keys as calls, and wrote a decision some 6% slower.
template <class R>
[[gnu::noinline]] void append_record(std::string& out, const R& record) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    append_fields<R>(out, record.*schema::kField<R, I>.member...);
  }(std::make_index_sequence<schema::kFieldCount<R>>{});
}

}  // namespace

void append_json(std::string& out, const SnapshotMetadata& metadata) { append_record(out, metadata); }
void append_json(std::string& out, const Input& input) { append_record(out, input); }
void append_json(std::string& out, const Output& output) { append_record(out, output); }
void append_json(std::string& out, const ModelParameters& params) { append_record(out, params); }
void append_json(std::string& out, const ExecutionContext& context) { append_record(out, context); }
void append_json(std::string& out, const HardwareMetadata& hardware) { append_record(out, hardware); }
void append_json(std::string& out, const ToolCallMetadata& call) { append_record(out, call); }
void append_json(std::string& out, const AgentMetadata& agent) { append_record(out, agent); }
void append_json(std::string& out, const Scorecard& scorecard) { append_record(out, scorecard); }
void append_json(std::string& out, const ExperimentMetadata& experiment) { append_record(out, experiment); }
void append_json(std::string& out, const DecisionSnapshot& decision) { append_record(out, decision); }
void append_json(std::string& out, const Snapshot& snapshot) { append_record(out, snapshot); }

std::string to_json(const DecisionSnapshot& decision) {
  std::string out;
  out.reserve(1024);
  append_json(out, decision);
  return out;
}

std::string to_json(const Snapshot& snapshot) {
  std::string out;
  out.reserve(1024);
  append_json(out, snapshot);
  return out;
}

std::string to_json_as_snapshot(const DecisionSnapshot& decision) {
  std::string out;
  out.reserve(1024);
  // A Snapshot's fields, the decision standing as the list of decisions.
  append_fields<Snapshot>(out, decision.metadata, std::span(&decision, 1), SnapshotType::Decision);
  return out;
}

Result<std::string, std::string> readable_json(std::string text) {
  // Nearly every record has fewer brackets than the limit in all: the exact
  // walk is needed only beyond that.
  if (json::count_opening_brackets(text) <= static_cast<size_t>(json::Reader::kMaxLevels)) return text;
  int levels = json::nesting_levels(text);
  if (levels > json::Reader::kMaxLevels) {
    return fail("record nested " + std::to_string(levels) + " levels deep; at most " +
                std::to_string(json::Reader::kMaxLevels) + " can be read back");
  }
  return text;
}

Result<std::string, std::string> snapshot_to_json(const Snapshot& snapshot) { return readable_json(to_json(snapshot)); }

Result<std::string, std::string> decision_snapshot_to_json(const DecisionSnapshot& decision) {
  return readable_json(to_json(decision));
}

}  // namespace quillmere::records
