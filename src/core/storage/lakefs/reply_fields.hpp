#pragma once
// The field readers that the reply records of the lakeFS server and of the
// login and credential services share. Keys not named by a record are
// skipped; an optional key given as null counts as absent, while a key with
// a default takes it only when missing (null is refused).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/read_error.hpp"
#include "json/typed_read.hpp"
#include "util/result.hpp"

namespace quillmere::storage::reply_fields {

using json::Presence;
using json::Reader;

inline constexpr Presence kRequired = Presence::Required;
inline constexpr Presence kOptional = Presence::Optional;
// A missing key keeps the blank record's value; null is still a wrong type.
inline constexpr Presence kDefaulted = Presence::Defaulted;
inline constexpr Presence kRepeatable = Presence::Repeatable;

inline bool read_text(Reader& in, std::string& out) { return json::read_string(in, out); }

inline bool read_optional_u64(Reader& in, std::optional<uint64_t>& out) {
  return json::read_optional(in, out, uint64_t{0}, json::read_u64);
}

// A field that may come under several keys: a second key for the same field
// is a duplicate, and a record that names none of them misses it.
inline bool read_aliased_text(Reader& in, std::optional<std::string>& out, std::string_view field) {
  if (out) return in.fail_unplaced("duplicate field `" + std::string(field) + "`");
  out.emplace();
  return json::read_string(in, *out);
}

inline bool require_alias(Reader& in, const std::optional<std::string>& value, std::string_view field) {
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

template <class R, size_t N>
auto record_reader(const json::Shape<R, N>& shape) {
  return [&shape](Reader& in, R& out) { return json::read_record(in, out, shape); };
}

}  // namespace quillmere::storage::reply_fields
