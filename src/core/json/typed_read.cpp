#include "json/typed_read.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

namespace quillmere::json {
namespace {

// Peeks the next token; at a number, reads it. Anything else but null (when
// allowed) is the invalid-type error naming `expected`.
enum class NumberStart { Number, Null, Failed };

NumberStart read_number_token(Reader& in, Number& n, std::string_view expected, bool null_allowed) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value"), NumberStart::Failed;
  if (c == '-' || (c >= '0' && c <= '9')) return in.read_number(n) ? NumberStart::Number : NumberStart::Failed;
  if (c == 'n' && null_allowed) {
    in.eat();
    return in.read_ident("ull") ? NumberStart::Null : NumberStart::Failed;
  }
  in.invalid_type(expected);
  return NumberStart::Failed;
}

bool invalid_value(Reader& in, const Number& n, std::string_view expected) {
  in.fail_unplaced("invalid value: " + n.describe() + ", expected " + std::string(expected));
  in.place_error();
  return false;
}

bool invalid_number_type(Reader& in, const Number& n, std::string_view expected) {
  in.fail_unplaced("invalid type: " + n.describe() + ", expected " + std::string(expected));
  in.place_error();
  return false;
}

template <class Float>
bool read_float(Reader& in, Float& out, std::string_view expected) {
  Number n;
  switch (read_number_token(in, n, expected, true)) {
    case NumberStart::Number:
      // Integers and texts alike round to the float type once, directly.
      if constexpr (std::is_same_v<Float, float>) out = n.as_float();
      else out = n.as_double();
      return true;
    case NumberStart::Null: out = std::numeric_limits<Float>::quiet_NaN(); return true;
    case NumberStart::Failed: break;
  }
  return false;
}

// A string token whose text another parser turns into the value.
bool read_text_token(Reader& in, std::string_view expected, std::string_view& text) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c != '"') return in.invalid_type(expected);
  in.eat();
  return in.read_string_body(text);
}

}  // namespace

bool read_string(Reader& in, std::string& out) {
  std::string_view text;
  if (!read_text_token(in, "a string", text)) return false;
  out.assign(text);
  return true;
}

bool read_u32(Reader& in, uint32_t& out) {
  Number n;
  if (read_number_token(in, n, "u32", false) != NumberStart::Number) return false;
  switch (n.kind) {
    case Number::Kind::U64:
      if (n.u > std::numeric_limits<uint32_t>::max()) return invalid_value(in, n, "u32");
      out = static_cast<uint32_t>(n.u);
      return true;
    case Number::Kind::I64: return invalid_value(in, n, "u32");
    case Number::Kind::F64: break;
  }
  if (n.wide_integer) return invalid_value(in, n, "u32");
  return invalid_number_type(in, n, "u32");
}

bool read_u64(Reader& in, uint64_t& out) {
  Number n;
  if (read_number_token(in, n, "u64", false) != NumberStart::Number) return false;
  switch (n.kind) {
    case Number::Kind::U64: out = n.u; return true;
    case Number::Kind::I64: return invalid_value(in, n, "u64");
    case Number::Kind::F64: break;
  }
  if (n.wide_integer) return invalid_value(in, n, "u64");
  return invalid_number_type(in, n, "u64");
}

bool read_bool(Reader& in, bool& out) {
  int c = in.peek_token();
  if (c == Reader::kEnd) return in.fail_at_peek("EOF while parsing a value");
  if (c == 't' || c == 'f') {
    in.eat();
    out = c == 't';
    return in.read_ident(out ? "rue" : "alse");
  }
  return in.invalid_type("a boolean");
}

bool read_i64(Reader& in, int64_t& out) {
  Number n;
  if (read_number_token(in, n, "i64", false) != NumberStart::Number) return false;
  switch (n.kind) {
    case Number::Kind::U64:
      if (n.u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return invalid_value(in, n, "i64");
      out = static_cast<int64_t>(n.u);
      return true;
    case Number::Kind::I64: out = n.i; return true;
    case Number::Kind::F64: break;
  }
  if (n.wide_integer) return invalid_value(in, n, "i64");
  return invalid_number_type(in, n, "i64");
}

bool read_f64(Reader& in, double& out) { return read_float(in, out, "f64"); }
bool read_f32(Reader& in, float& out) { return read_float(in, out, "f32"); }

bool read_uuid(Reader& in, Uuid& out) {
  std::string_view text;
  if (!read_text_token(in, "a UUID string", text)) return false;
  auto parsed = Uuid::parse(text);
  if (!parsed) {
    in.fail_unplaced("UUID parsing failed: " + parsed.error());
    in.place_error();
    return false;
  }
  out = *parsed;
  return true;
}

bool read_timestamp(Reader& in, Timestamp& out) {
  std::string_view text;
  if (!read_text_token(in, "an RFC 3339 formatted date and time string", text)) return false;
  auto parsed = parse_rfc3339(text);
  if (!parsed) {
    in.fail_unplaced(std::move(parsed.error()));
    in.place_error();
    return false;
  }
  out = *parsed;
  return true;
}

}  // namespace quillmere::json
