#include "json/reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <fast_float/fast_float.h>

#include "json/byte_scan.hpp"
#include "json/number_text.hpp"
#include "util/debug_text.hpp"
#include "util/utf8_decode.hpp"

namespace quillmere::json {
namespace {

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

constexpr size_t kFirstArrayCapacity = 4;
constexpr size_t kScratchReserve = 64 * 1024;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the UTF-8 form of `cp` at `o` (at most four bytes); returns its length.
size_t write_utf8(char* o, uint32_t cp) {
  if (cp < 0x80) {
    o[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    o[0] = static_cast<char>(0xc0 | cp >> 6);
    o[1] = static_cast<char>(0x80 | (cp & 0x3f));
    return 2;
  }
  if (cp < 0x10000) {
    o[0] = static_cast<char>(0xe0 | cp >> 12);
    o[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    o[2] = static_cast<char>(0x80 | (cp & 0x3f));
    return 3;
  }
  o[0] = static_cast<char>(0xf0 | cp >> 18);
  o[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3f));
  o[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3f));
  o[3] = static_cast<char>(0x80 | (cp & 0x3f));
  return 4;
}

// The character of each one-letter escape (\" \\ \/ \b \f \n \r \t), zero for
// the other bytes.
constexpr std::array<char, 256> kSimpleEscapes = [] {
  std::array<char, 256> table{};
  table['"'] = '"';
  table['\\'] = '\\';
  table['/'] = '/';
  table['b'] = '\b';
  table['f'] = '\f';
  table['n'] = '\n';
  table['r'] = '\r';
  table['t'] = '\t';
  return table;
}();

// The multi-byte sequences of one chunk of a string: those that start before
// the chunk's first stop (all of a sequence is 0x80 and above, so a
// well-formed one never reaches past it) and after `checked`, the end of the
// last sequence checked. `p` is the chunk in the input, `chunk` the bytes
// read (a padded copy at the end of the input).
void check_utf8(const char* chunk, const char* p, const char* end, const detail::ChunkMasks& m, const char*& checked,
                bool& malformed) {
  const uint32_t live = m.stop ? (m.stop & (0u - m.stop)) - 1 : 0xffffu;
  // The rest of a sequence checked before (at most three bytes).
  const uint32_t covered = checked > p ? (1u << (checked - p)) - 1 : 0;
  uint32_t high = m.high & live & ~covered;
  if (!high) return;
  // Two-byte sequences alone (most accented text): every lead byte is
  // followed by a continuation byte and every continuation byte follows a
  // lead, up to and including the stop (a sequence cut by it is malformed).
  // The last byte of a chunk may lead into the next one.
  const detail::Utf8Masks u = detail::utf8_masks(chunk);
  if (!(high & ~(u.continuation | u.lead2))) {
    const uint32_t lead2 = u.lead2 & high;
    const uint32_t judged = (live | (live + 1)) & ~covered & 0xffffu;
    if (((lead2 << 1) ^ u.continuation) & judged) {
      malformed = true;
    } else if (lead2 & 0x8000u) {
      if (end - p > 16 && (static_cast<unsigned char>(p[16]) & 0xc0) == 0x80) {
        checked = p + 17;
      } else {
        malformed = true;
      }
    }
    return;
  }
  // Longer sequences, or bytes that start none: one by one.
  const auto* uend = reinterpret_cast<const unsigned char*>(end);
  while (high) {
    const auto* q = reinterpret_cast<const unsigned char*>(p) + std::countr_zero(high);
    const uint32_t length = decode_utf8_char(q, uend).len;
    if (length == 0) {
      malformed = true;
      return;
    }
    checked = reinterpret_cast<const char*>(q) + length;
    high &= ~0u << (checked - p);  // at most 15 + 4 bits
  }
}

}  // namespace

double Number::as_double() const {
  switch (kind) {
    case Kind::U64: return static_cast<double>(u);
    case Kind::I64: return static_cast<double>(i);
    case Kind::F64: break;
  }
  return f;
}

float Number::as_float() const {
  switch (kind) {
    case Kind::U64: return static_cast<float>(u);
    case Kind::I64: return static_cast<float>(i);
    case Kind::F64: break;
  }
  // Correctly rounded from the text, not from the double (which would round
  // twice); beyond the 32-bit range an infinity above it, a zero below it.
  float value = 0;
  fast_float::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string Number::describe() const {
  std::string out;
  switch (kind) {
    case Kind::U64: out = "integer `" + std::to_string(u); break;
    case Kind::I64: out = "integer `" + std::to_string(i); break;
    case Kind::F64:
      if (wide_integer) {
        out = "integer `" + std::string(text);
      } else {
        out = "floating point `";
        append_f64(out, f);
      }
      break;
  }
  out += '`';
  return out;
}

bool Reader::fail_here(std::string_view message) {
  message_ = message;
  error_offset_ = pos_;
  placed_ = true;
  return false;
}

bool Reader::fail_at_peek(std::string_view message) {
  message_ = message;
  error_offset_ = std::min(size_, pos_ + 1);
  placed_ = true;
  return false;
}

bool Reader::fail_unplaced(std::string message) {
  message_ = std::move(message);
  placed_ = false;
  return false;
}

void Reader::place_error() {
  if (!placed_) {
    error_offset_ = pos_;
    placed_ = true;
  }
}

ReadError Reader::error() const {
  // Lines count from 1; columns count the bytes since the last line feed.
  const char* begin = data_;
  const char* at = data_ + std::min(error_offset_, size_);
  size_t line = 1 + static_cast<size_t>(std::count(begin, at, '\n'));
  const char* line_start = at;
  while (line_start > begin && line_start[-1] != '\n') --line_start;
  return ReadError{message_, line, static_cast<size_t>(at - line_start)};
}

bool Reader::enter() {
  if (--depth_left_ == 0) return fail_at_peek("recursion limit exceeded");
  return true;
}

bool Reader::read_ident(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ == size_) return fail_here("EOF while parsing a value");
    if (data_[pos_++] != expected) return fail_here("expected ident");
  }
  return true;
}

bool Reader::read_hex4(uint16_t& out) {
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail_here("EOF while parsing a string");
  }
  uint16_t value = 0;
  for (int k = 0; k < 4; ++k) {
    int digit = hex_value(data_[pos_++]);
    if (digit < 0) return fail_here("invalid escape");
    value = static_cast<uint16_t>(value << 4 | digit);
  }
  out = value;
  return true;
}

// After a backslash. When decoding (`o` not null), writes the character at
// `o` (room for four bytes is there) and moves `o` past it, and insists on
// paired surrogates; when skipping, any four hex digits do.
bool Reader::read_escape(char*& o) {
  if (pos_ == size_) return fail_here("EOF while parsing a string");
  const char c = data_[pos_++];
  if (const char simple = kSimpleEscapes[static_cast<unsigned char>(c)]) {
    if (o) *o++ = simple;
    return true;
  }
  if (c != 'u') return fail_here("invalid escape");
  uint16_t unit;
  if (!read_hex4(unit)) return false;
  if (!o) return true;
  if (unit >= 0xdc00 && unit <= 0xdfff) return fail_here("lone trailing surrogate in hex escape");
  if (unit < 0xd800 || unit > 0xdbff) {
    o += write_utf8(o, unit);
    return true;
  }
  // A leading surrogate must be followed by \u and a trailing one.
  for (char expected : {'\\', 'u'}) {
    if (pos_ == size_) return fail_here("EOF while parsing a string");
    if (data_[pos_++] != expected) return fail_here("unexpected end of hex escape");
  }
  uint16_t trail;
  if (!read_hex4(trail)) return false;
  if (trail < 0xdc00 || trail > 0xdfff) return fail_here("lone leading surrogate in hex escape");
  o += write_utf8(o, 0x10000 + ((static_cast<uint32_t>(unit) - 0xd800) << 10 | (trail - 0xdc00u)));
  return true;
}

// One chunk of a string: its masks, read from the input or, for the last
// bytes of the input, from a copy padded with zeros (a zero stops the run
// where the input ends). `chunk` is where the sixteen bytes were read.
inline detail::ChunkMasks load_chunk(const char* p, const char* end, char (&tail)[16], const char*& chunk) {
  chunk = p;
  if (end - p < 16) {
    std::memset(tail, 0, sizeof tail);
    std::memcpy(tail, p, static_cast<size_t>(end - p));
    chunk = tail;
  }
  return detail::chunk_masks(chunk);
}

bool Reader::scan_string(bool decode, std::string_view& out) {
  const char* const begin = data_ + pos_;
  const char* const end = data_ + size_;
  const char* p = begin;
  const char* checked = begin;  // the bytes before it are known to be well-formed UTF-8
  // Escapes are ASCII, so checking the raw text checks the decoded one. A
  // malformed sequence is reported after the closing quote, so that errors
  // of the string's syntax come first, as they would in a second pass.
  bool malformed = false;
  char tail[16];
  const char* chunk;
  detail::ChunkMasks m;
  // Up to the first escape (when decoding): the text is the input's bytes.
  for (;;) {
    m = load_chunk(p, end, tail, chunk);
    if (m.high && !malformed) check_utf8(chunk, p, end, m, checked, malformed);
    if (!m.stop) {
      p += 16;
      continue;
    }
    p += std::countr_zero(m.stop);
    if (p == end) {
      pos_ = size_;
      return fail_here("EOF while parsing a string");
    }
    const char c = *p;
    if (c == '"') {
      pos_ = static_cast<size_t>(p + 1 - data_);
      if (malformed) return fail_here("invalid unicode code point");
      if (decode) out = std::string_view(begin, static_cast<size_t>(p - begin));
      return true;
    }
    if (c != '\\') {
      pos_ = static_cast<size_t>(p + 1 - data_);
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (decode) break;
    if (end - p >= 2 && kSimpleEscapes[static_cast<unsigned char>(p[1])]) {
      p += 2;
    } else {
      pos_ = static_cast<size_t>(p + 1 - data_);
      char* none = nullptr;
      if (!read_escape(none)) return false;
      p = data_ + pos_;
    }
  }

  // From the first escape on, the decoded text goes to decoded_: every chunk
  // is stored whole at the output and the output moves on by the bytes that
  // belong to it, so that no run is copied on its own. The buffer keeps room for a chunk and an escape's four bytes; it
  // starts with the rest of the input (a bound of the decoded text) within
  // reason, so that it seldom grows.
  constexpr size_t kRoom = 32;
  const size_t prefix = static_cast<size_t>(p - begin);
  const size_t wanted = prefix + kRoom + std::min<size_t>(static_cast<size_t>(end - p), kScratchReserve);
  if (decoded_size_ < wanted) {
    // Left uninitialised: every byte is written before it is read.
    decoded_size_ = std::max(wanted, 2 * decoded_size_);
    decoded_.reset(new char[decoded_size_]);
  }
  char* base = decoded_.get();
  char* limit = base + decoded_size_ - kRoom;  // where the room for a chunk ends
  std::memcpy(base, begin, prefix);
  char* o = base + prefix;
  for (;;) {
    // At a backslash.
    if (end - p >= 2) {
      if (const char simple = kSimpleEscapes[static_cast<unsigned char>(p[1])]) {
        *o++ = simple;
        p += 2;
        goto next_chunk;
      }
    }
    pos_ = static_cast<size_t>(p + 1 - data_);
    if (!read_escape(o)) return false;
    p = data_ + pos_;
  next_chunk:
    for (;;) {
      if (o > limit) {
        const size_t used = static_cast<size_t>(o - base);
        decoded_size_ *= 2;
        std::unique_ptr<char[]> larger(new char[decoded_size_]);
        std::memcpy(larger.get(), base, used);
        decoded_ = std::move(larger);
        base = decoded_.get();
        limit = base + decoded_size_ - kRoom;
        o = base + used;
      }
      m = load_chunk(p, end, tail, chunk);
      std::memcpy(o, chunk, 16);
      if (m.high && !malformed) check_utf8(chunk, p, end, m, checked, malformed);
      if (!m.stop) {
        p += 16;
        o += 16;
        continue;
      }
      const int run = std::countr_zero(m.stop);
      p += run;
      o += run;
      if (p == end) {
        pos_ = size_;
        return fail_here("EOF while parsing a string");
      }
      const char c = *p;
      if (c == '"') {
        pos_ = static_cast<size_t>(p + 1 - data_);
        if (malformed) return fail_here("invalid unicode code point");
        out = std::string_view(base, static_cast<size_t>(o - base));
        return true;
      }
      if (c != '\\') {
        pos_ = static_cast<size_t>(p + 1 - data_);
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
      }
      break;
    }
  }
}

bool Reader::skip_string_body() {
  std::string_view unused;
  return scan_string(false, unused);
}

bool Reader::read_number(Number& out) {
  const char* const begin = data_ + pos_;
  const char* const end = data_ + size_;
  const char* p = begin;
  // Errors are placed as before the pointer moved to a local: `at` is the
  // reader's offset when the error is raised.
  auto fail_at = [&](const char* at, std::string_view message) {
    pos_ = static_cast<size_t>(at - data_);
    return fail_here(message);
  };
  auto fail_at_next = [&](const char* at, std::string_view message) {
    pos_ = static_cast<size_t>(at - data_);
    return fail_at_peek(message);
  };
  auto digit_at = [&](const char* q) { return q < end && is_digit(*q); };
  const bool negative = *p == '-';
  if (negative) ++p;
  if (p == end) return fail_at(p, "EOF while parsing a value");
  const char first = *p++;
  uint64_t significand = 0;
  bool overflowed = false;  // an integer that outgrew 64 bits
  if (first == '0') {
    if (digit_at(p)) return fail_at_next(p, "invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<uint64_t>(first - '0');
    // Nineteen digits always fit in 64 bits; past them each one is checked.
    const char* unchecked_end = p + std::min<size_t>(static_cast<size_t>(end - p), 18);
    while (p < unchecked_end && is_digit(*p)) significand = significand * 10 + static_cast<uint64_t>(*p++ - '0');
    while (digit_at(p)) {
      uint64_t digit = static_cast<uint64_t>(*p - '0');
      // Past 64 bits the integer is read as a float.
      if (!overflowed && significand > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflowed = true;
      if (!overflowed) significand = significand * 10 + digit;
      ++p;
    }
  } else {
    return fail_at(p, "invalid number");
  }
  bool fraction_or_exponent = false;
  // For a float: all its digits as one integer and the power of ten that
  // scales it, while they are few enough for the quick conversion below.
  uint64_t digits = significand;
  int digit_count = static_cast<int>(p - begin) - (negative ? 1 : 0);
  int scale = 0;
  if (p < end && *p == '.') {
    ++p;
    if (!digit_at(p)) return fail_at_next(p, p < end ? "invalid number" : "EOF while parsing a value");
    while (digit_at(p)) {
      if (++digit_count <= 19) {
        digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        --scale;
      }
      ++p;
    }
    fraction_or_exponent = true;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exponent_negative = false;
    if (p < end && (*p == '+' || *p == '-')) exponent_negative = *p++ == '-';
    if (p == end) return fail_at(p, "EOF while parsing a value");
    if (!is_digit(*p)) return fail_at(p + 1, "invalid number");
    int exponent = 0;
    while (digit_at(p)) {
      if (exponent < 10000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    scale += exponent_negative ? -exponent : exponent;
    fraction_or_exponent = true;
  }
  pos_ = static_cast<size_t>(p - data_);
  out.text = std::string_view(begin, static_cast<size_t>(p - begin));
  // Only an integer that outgrew 64 bits leaves its digits unconsumed by `significand`.
  out.wide_integer = overflowed && !fraction_or_exponent;
  if (!overflowed && !fraction_or_exponent) {
    if (!negative) {
      out.kind = Number::Kind::U64;
      out.u = significand;
      return true;
    }
    // -0 and integers below the signed range become floats.
    int64_t value = static_cast<int64_t>(0 - significand);
    if (value >= 0) {
      out.kind = Number::Kind::F64;
      out.f = -static_cast<double>(significand);
      out.wide_integer = significand != 0;
    } else {
      out.kind = Number::Kind::I64;
      out.i = value;
    }
    return true;
  }
  // Correctly rounded from the sign, fraction and exponent as written. Above
  // the range the result is an infinity (an error); below it, a signed zero.
  double value = 0;
  if (digit_count <= 19 && digits <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
    // Both the digits and the power of ten are exact doubles, so one
    // multiplication or division rounds once, correctly (Clinger's fast
    // path, which covers most floats as written by people and programs).
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    value = static_cast<double>(digits);
    value = scale < 0 ? value / kPowersOfTen[-scale] : value * kPowersOfTen[scale];
    if (negative) value = -value;
  } else {
    fast_float::from_chars(begin, p, value);
  }
  if (std::isinf(value)) return fail_here("number out of range");
  out.kind = Number::Kind::F64;
  out.f = value;
  return true;
}

bool Reader::skip_number() {
  // Syntax only: the number is thrown away, so its range does not matter.
  if (data_[pos_] == '-') ++pos_;
  int first = pos_ < size_ ? data_[pos_++] : 0;
  if (first == '0') {
    if (is_digit(peek())) return fail_at_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek())) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (peek() == '.') {
    ++pos_;
    if (!is_digit(peek())) return fail_at_peek("invalid number");
    while (is_digit(peek())) ++pos_;
  }
  if (peek() == 'e' || peek() == 'E') {
    ++pos_;
    if (peek() == '+' || peek() == '-') ++pos_;
    int c = pos_ < size_ ? data_[pos_++] : 0;
    if (!is_digit(c)) return fail_here("invalid number");
    while (is_digit(peek())) ++pos_;
  }
  return true;
}

// Before an element or member: 0 at the closing bracket, -1 on error, else 1
// with `c` the first byte of what follows (past the comma after the first).
int Reader::before_member(char close, bool& first, int& c) {
  const bool list = close == ']';
  c = peek_token();
  if (c == close) return 0;
  if (c == ',' && !first) {
    eat();
    c = peek_token();
  } else if (c != kEnd) {
    if (!first) return fail_at_peek(list ? "expected `,` or `]`" : "expected `,` or `}`"), -1;
    first = false;
  } else {
    return fail_at_peek(list ? "EOF while parsing a list" : "EOF while parsing an object"), -1;
  }
  if (c == close) return fail_at_peek("trailing comma"), -1;
  if (c == kEnd) return fail_at_peek("EOF while parsing a value"), -1;
  return 1;
}

int Reader::next_element_slow(bool& first) {
  int c;
  return before_member(']', first, c);
}

int Reader::next_key_slow(bool& first, std::string_view& key) {
  int c;
  int r = before_member('}', first, c);
  if (r <= 0) return r;
  if (c != '"') return fail_at_peek("key must be a string"), -1;
  eat();
  return read_string_body(key) ? 1 : -1;
}

bool Reader::expect_colon_slow() {
  int c = peek_token();
  if (c == ':') {
    eat();
    return true;
  }
  return fail_at_peek(c == kEnd ? "EOF while parsing an object" : "expected `:`");
}

bool Reader::end_array_slow(bool body_ok) {
  int c = peek_token();
  if (!body_ok) {
    if (c == ']') {
      eat();
    } else if (c == ',') {
      eat();
      peek_token();
    }
    return false;
  }
  switch (c) {
    case ']': eat(); return true;
    case ',':
      eat();
      return fail_at_peek(peek_token() == ']' ? "trailing comma" : "trailing characters");
    case kEnd: return fail_at_peek("EOF while parsing a list");
    default: return fail_at_peek("trailing characters");
  }
}

bool Reader::end_object_slow(bool body_ok) {
  int c = peek_token();
  if (!body_ok) {
    if (c == '}') eat();
    return false;
  }
  switch (c) {
    case '}': eat(); return true;
    case ',': return fail_at_peek("trailing comma");
    case kEnd: return fail_at_peek("EOF while parsing an object");
    default: return fail_at_peek("trailing characters");
  }
}

bool Reader::end_document() {
  if (peek_token() != kEnd) return fail_at_peek("trailing characters");
  return true;
}

bool Reader::invalid_type(std::string_view expected) {
  std::string found;
  switch (peek()) {
    case 'n':
      eat();
      if (!read_ident("ull")) return false;
      found = "null";
      break;
    case 't':
      eat();
      if (!read_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      eat();
      if (!read_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '-': case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      Number n;
      if (!read_number(n)) return false;
      found = n.describe();
      break;
    }
    case '"': {
      eat();
      std::string_view text;
      if (!read_string_body(text)) return false;
      found = "string " + debug_quoted(text);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: return fail_at_peek("expected value");
  }
  fail_unplaced("invalid type: " + found + ", expected " + std::string(expected));
  place_error();
  return false;
}

bool Reader::read_value(Value& out) {
  int c = peek_token();
  switch (c) {
    case kEnd: return fail_at_peek("EOF while parsing a value");
    case 'n': eat(); out = nullptr; return read_ident("ull");
    case 't': eat(); out = true; return read_ident("rue");
    case 'f': eat(); out = false; return read_ident("alse");
    case '"': {
      eat();
      std::string_view text;
      if (!read_string_body(text)) return false;
      out.storage().emplace<std::string>(text);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      eat();
      Array array;
      bool first = true, ok = true;
      for (;;) {
        int r = next_element(first);
        if (r <= 0) { ok = r == 0; break; }
        // Arrays in records are mostly short: room for a few elements at
        // once spares the first reallocations of every one of them.
        if (array.empty()) array.reserve(kFirstArrayCapacity);
        array.emplace_back();
        if (!read_value(array.back())) { ok = false; break; }
      }
      leave();
      if (!end_array(ok)) return place_error(), false;
      out = std::move(array);
      return true;
    }
    case '{': {
      if (!enter()) return false;
      eat();
      Object object;
      bool first = true, ok = true;
      {
        // Members are appended as they come and sorted once at the end if
        // they came out of order; a repeated key keeps its last value.
        Object::Appender members(object);
        for (;;) {
          std::string_view key_view;
          int r = next_key(first, key_view);
          if (r <= 0) { ok = r == 0; break; }
          // The key is copied before the value is read (the view may not
          // outlive the next string).
          Value& value = members.add(std::string(key_view));
          if (!expect_colon() || !read_value(value)) { ok = false; break; }
        }
      }
      leave();
      if (!end_object(ok)) return place_error(), false;
      out = std::move(object);
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number n;
        if (!read_number(n)) return false;
        switch (n.kind) {
          case Number::Kind::U64: out = n.u; break;
          case Number::Kind::I64: out = n.i; break;
          case Number::Kind::F64: out = n.f; break;
        }
        return true;
      }
      return fail_at_peek("expected value");
  }
}

// Iterative, with an explicit stack of open brackets, so that the depth of a
// skipped value costs memory but never the call stack.
bool Reader::skip_value() {
  skip_stack_.clear();
  for (;;) {
    int c = peek_token();
    bool opened = false;
    switch (c) {
      case kEnd: return fail_at_peek("EOF while parsing a value");
      case 'n': eat(); if (!read_ident("ull")) return false; break;
      case 't': eat(); if (!read_ident("rue")) return false; break;
      case 'f': eat(); if (!read_ident("alse")) return false; break;
      case '"': eat(); if (!skip_string_body()) return false; break;
      case '[':
      case '{':
        eat();
        skip_stack_.push_back(static_cast<char>(c));
        opened = true;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          if (!skip_number()) return false;
          break;
        }
        return fail_at_peek("expected value");
    }
    // After a value (or an opening bracket): close what ends here, until a
    // comma asks for the next value.
    bool accept_comma = !opened;
    for (;;) {
      if (skip_stack_.empty()) return true;
      char frame = skip_stack_.back();
      int next = peek_token();
      if (next == ',' && accept_comma) {
        eat();
        // As in a value that is kept: a comma right before the close.
        int after = peek_token();
        if ((after == ']' && frame == '[') || (after == '}' && frame == '{')) return fail_at_peek("trailing comma");
        break;
      }
      if ((next == ']' && frame == '[') || (next == '}' && frame == '{')) {
        eat();
        skip_stack_.pop_back();
        accept_comma = true;
        continue;
      }
      if (next == kEnd) return fail_at_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      if (accept_comma) return fail_at_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    if (skip_stack_.back() == '{') {
      int k = peek_token();
      if (k == kEnd) return fail_at_peek("EOF while parsing a value");
      if (k != '"') return fail_at_peek("key must be a string");
      eat();
      if (!skip_string_body()) return false;
      int colon = peek_token();
      if (colon == kEnd) return fail_at_peek("EOF while parsing an object");
      if (colon != ':') return fail_at_peek("expected `:`");
      eat();
    }
  }
}

Result<Value, ReadError> parse_value(std::string_view text) {
  Reader in(text);
  Value value;
  if (!in.read_value(value) || !in.end_document()) return fail(in.error());
  return value;
}

}  // namespace quillmere::json
