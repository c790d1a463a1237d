#include "json/writer.hpp"

#include <cstring>

namespace quillmere::json {
namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether any byte of the word is below 0x20, a quote or a backslash: the
// bytes a string cannot hold as they are.
inline bool needs_escape(uint64_t word) {
  uint64_t below_space = (word - kOnes * 0x20) & ~word;
  uint64_t quote = word ^ (kOnes * '"');
  uint64_t backslash = word ^ (kOnes * '\\');
  uint64_t has_quote = (quote - kOnes) & ~quote;
  uint64_t has_backslash = (backslash - kOnes) & ~backslash;
  return ((below_space | has_quote | has_backslash) & kHighBits) != 0;
}

inline bool plain(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

void append_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: {
      char text[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
      out.append(text, sizeof text);
    }
  }
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;  // start of the bytes not yet copied
  while (p < end) {
    // Eight bytes at a time while none of them needs an escape.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (needs_escape(word)) break;
      p += 8;
    }
    while (p < end && plain(static_cast<unsigned char>(*p))) ++p;
    if (p == end) break;
    out.append(run, p);
    append_escape(out, static_cast<unsigned char>(*p));
    run = ++p;
  }
  out.append(run, end);
  out += '"';
}

void append_value(std::string& out, const Value& value) {
  switch (value.storage().index()) {
    case 0: out += "null"; return;
    case 1: out += value.as_bool() ? "true" : "false"; return;
    case 2: append_u64(out, value.as_u64()); return;
    case 3: append_i64(out, value.as_i64()); return;
    case 4: append_f64(out, value.as_f64()); return;
    case 5: append_string(out, value.as_string()); return;
    case 6: {
      out += '[';
      bool first = true;
      for (const Value& element : value.as_array()) {
        if (!first) out += ',';
        first = false;
        append_value(out, element);
      }
      out += ']';
      return;
    }
    case 7: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.as_object()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_value(out, member);
      }
      out += '}';
      return;
    }
  }
}

std::string to_text(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

}  // namespace quillmere::json
