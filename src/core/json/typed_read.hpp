#pragma once
// Readers of typed values on top of json::Reader: texts, numbers of a given
// width, UUIDs, date-times, lists, maps and records with named fields. Each
// reads one value at the reader's position and, on failure, leaves the one
// error of the read with its place.
//
// A record is read from its object form (fields by key, in any order) or its
// array form (fields in declaration order). What a missing field gives is its
// Presence: Required is the error "missing field", Optional stays absent and
// Defaulted keeps what the blank record already holds. A Repeatable key is
// read only in the object form (such fields come after the others, which
// alone make up the array form) and may come more than once: its reader
// decides what a repeat means, such as a duplicate under another spelling of
// the field, or a later value that counts.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/flat_map.hpp"
#include "json/reader.hpp"
#include "util/time.hpp"
#include "util/uuid.hpp"

namespace quillmere::json {

bool read_string(Reader& in, std::string& out);
bool read_u32(Reader& in, uint32_t& out);
bool read_u64(Reader& in, uint64_t& out);
bool read_bool(Reader& in, bool& out);
bool read_i64(Reader& in, int64_t& out);
// The writer puts null where a float is not finite; reading null back as NaN
// keeps such a record readable.
bool read_f64(Reader& in, double& out);
bool read_f32(Reader& in, float& out);
bool read_uuid(Reader& in, Uuid& out);
bool read_timestamp(Reader& in, Timestamp& out);

// null gives absent; anything else is read into `blank` and kept.
template <class T, class Read>
bool read_optional(Reader& in, std::optional<T>& out, T blank, Read read) {
  if (in.peek_token() == 'n') {
    in.eat();
    out.reset();
    return in.read_ident("ull");
  }
  out.emplace(std::move(blank));
  return read(in, *out);
}

template <class T, class Read>
bool read_list(Reader& in, std::vector<T>& out, const T& blank, Read read) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '[') return in.invalid_type("a sequence");
  if (!in.enter()) return false;
  in.eat();
  bool first = true, ok = true;
  for (;;) {
    int r = in.next_element(first);
    if (r <= 0) { ok = r == 0; break; }
    // Lists of records (inputs, outputs, tool calls) mostly hold one to a
    // few: room for four at once spares the reallocations. Large records
    // (decisions) come one at a time and get no spare room.
    if (out.empty()) out.reserve(sizeof(T) <= 256 ? 4 : 1);
    out.push_back(blank);
    if (!read(in, out.back())) { ok = false; break; }
  }
  in.leave();
  if (!in.end_array(ok)) return in.place_error(), false;
  return true;
}

// A repeated key keeps its last value. Members are appended in arrival order
// and sorted once at the end if they came out of order, so that keys in any
// order never cost an insert into the middle each.
template <class V, class Read>
bool read_map(Reader& in, FlatMap<V>& out, Read read) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '{') return in.invalid_type("a map");
  if (!in.enter()) return false;
  in.eat();
  bool first = true, ok = true;
  {
    typename FlatMap<V>::Appender members(out);
    for (;;) {
      std::string_view key_view;
      int r = in.next_key(first, key_view);
      if (r <= 0) { ok = r == 0; break; }
      // The key is copied before the value is read (the view may not
      // outlive the next string).
      V& value = members.add(std::string(key_view));
      if (!in.expect_colon() || !read(in, value)) { ok = false; break; }
    }
  }
  in.leave();
  if (!in.end_object(ok)) return in.place_error(), false;
  return true;
}

enum class Presence : uint8_t { Required, Optional, Defaulted, Repeatable };

template <class R>
struct Field {
  std::string_view key;
  Presence presence;
  bool (*read)(Reader&, R&);
};

template <class R, size_t N>
struct Shape {
  std::string_view name;         // "struct Input", in invalid-type errors
  std::string_view length_text;  // "struct Input with 4 elements", in invalid-length errors
  std::array<Field<R>, N> fields;
};

namespace detail {

// Equal bytes, for the short keys of records: a few word compares instead of
// a call to memcmp.
inline bool same_key(std::string_view a, std::string_view b) {
  size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  auto load8 = [](const char* p) { uint64_t w; std::memcpy(&w, p, 8); return w; };
  auto load4 = [](const char* p) { uint32_t w; std::memcpy(&w, p, 4); return w; };
  if (n >= 8) {
    for (; n > 8; n -= 8, x += 8, y += 8) {
      if (load8(x) != load8(y)) return false;
    }
    // The last eight bytes, overlapping those compared before.
    return load8(x + n - 8) == load8(y + n - 8);
  }
  if (n >= 4) return load4(x) == load4(y) && load4(x + n - 4) == load4(y + n - 4);
  for (size_t k = 0; k < n; ++k) {
    if (x[k] != y[k]) return false;
  }
  return true;
}

template <class R, size_t N>
bool read_record_array(Reader& in, R& out, const Shape<R, N>& shape) {
  bool first = true;
  bool ended = false;
  for (size_t i = 0; i < N; ++i) {
    const Field<R>& field = shape.fields[i];
    if (field.presence == Presence::Repeatable) break;
    if (!ended) {
      int r = in.next_element(first);
      if (r < 0) return false;
      if (r > 0) {
        if (!field.read(in, out)) return false;
        continue;
      }
      ended = true;
    }
    if (field.presence == Presence::Defaulted) continue;
    return in.fail_unplaced("invalid length " + std::to_string(i) + ", expected " + std::string(shape.length_text));
  }
  return true;
}

template <class R, size_t N>
bool read_record_object(Reader& in, R& out, const Shape<R, N>& shape) {
  static_assert(N <= 32, "seen fields are kept in 32 bits");
  uint32_t seen = 0;
  bool first = true;
  size_t next = 0;  // keys mostly come in declaration order: try the next field first
  for (;;) {
    std::string_view key;
    int r = in.next_key(first, key);
    if (r < 0) return false;
    if (r == 0) break;
    size_t i = next < N && same_key(shape.fields[next].key, key) ? next : 0;
    while (i < N && !same_key(shape.fields[i].key, key)) ++i;
    next = i + 1;
    if (i == N) {
      // Not a field: its value must be well-formed and is dropped.
      if (!in.expect_colon() || !in.skip_value()) return false;
      continue;
    }
    if ((seen & (1u << i)) && shape.fields[i].presence != Presence::Repeatable) {
      return in.fail_unplaced("duplicate field `" + std::string(shape.fields[i].key) + "`");
    }
    seen |= 1u << i;
    if (!in.expect_colon() || !shape.fields[i].read(in, out)) return false;
  }
  // Settled in declaration order, so the first missing required field is named.
  for (size_t i = 0; i < N; ++i) {
    if (!(seen & (1u << i)) && shape.fields[i].presence == Presence::Required) {
      return in.fail_unplaced("missing field `" + std::string(shape.fields[i].key) + "`");
    }
  }
  return true;
}

}  // namespace detail

// `out` starts blank: optional fields absent and defaulted ones at their default.
template <class R, size_t N>
bool read_record(Reader& in, R& out, const Shape<R, N>& shape) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '[' && c != '{') return in.invalid_type(shape.name);
  if (!in.enter()) return false;
  in.eat();
  bool ok;
  if (c == '[') {
    ok = detail::read_record_array(in, out, shape);
    in.leave();
    ok = in.end_array(ok);
  } else {
    ok = detail::read_record_object(in, out, shape);
    in.leave();
    ok = in.end_object(ok);
  }
  if (!ok) in.place_error();
  return ok;
}

}  // namespace quillmere::json
