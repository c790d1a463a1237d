#include "json/writer.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "json/byte_scan.hpp"

namespace quillmere::json {
namespace {

// Writes the escape of a byte that cannot stand as it is; returns its length.
size_t write_escape(char* p, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  p[0] = '\\';
  switch (c) {
    case '"': p[1] = '"'; return 2;
    case '\\': p[1] = '\\'; return 2;
    case '\b': p[1] = 'b'; return 2;
    case '\t': p[1] = 't'; return 2;
    case '\n': p[1] = 'n'; return 2;
    case '\f': p[1] = 'f'; return 2;
    case '\r': p[1] = 'r'; return 2;
    default:
      p[1] = 'u';
      p[2] = '0';
      p[3] = '0';
      p[4] = kHex[c >> 4];
      p[5] = kHex[c & 0xf];
      return 6;
  }
}

// Copies the bytes from `p` that stand as they are to `o`; returns how many.
// The scan's sixteen-byte blocks are stored whole (past the run, too: the
// caller's room for the worst case holds them), which spares a copy call per
// run, since most runs are short.
size_t copy_plain_run(const char* p, const char* end, char* o) {
  const char* const start = p;
  while (end - p >= 16) {
    std::memcpy(o, p, 16);
    if (const uint32_t stop = detail::chunk_masks(p).stop) {
      return static_cast<size_t>(p - start) + static_cast<size_t>(std::countr_zero(stop));
    }
    p += 16;
    o += 16;
  }
  while (p < end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == '"' || c == '\\') break;
    *o++ = *p++;
  }
  return static_cast<size_t>(p - start);
}

// Escapes one piece straight into the buffer: room for the worst case (every
// byte a six-byte escape) is made without filling it, then cut to fit.
void append_escaped(std::string& out, std::string_view piece) {
  const size_t old_size = out.size();
  out.resize_and_overwrite(old_size + 6 * piece.size(), [&](char* buffer, size_t) {
    char* o = buffer + old_size;
    const char* p = piece.data();
    const char* end = p + piece.size();
    while (p < end) {
      size_t run = copy_plain_run(p, end, o);
      o += run;
      p += run;
      if (p == end) break;
      o += write_escape(o, static_cast<unsigned char>(*p++));
    }
    return static_cast<size_t>(o - buffer);
  });
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  // Pieces bound the unused room of the worst case for long texts.
  constexpr size_t kPiece = 4096;
  out += '"';
  while (!text.empty()) {
    std::string_view piece = text.substr(0, kPiece);
    text.remove_prefix(piece.size());
    append_escaped(out, piece);
  }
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

int nesting_levels(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  int open = 0;
  int deepest = 0;
  unsigned char seen = 0;  // plain_run's high-bit note, not needed here
  while (p < end) {
    switch (*p++) {
      case '[':
      case '{':
        deepest = std::max(deepest, ++open);
        break;
      case ']':
      case '}': --open; break;
      case '"':
        // Brackets inside a string do not count; an escaped quote does not end
        // it. Most of a record's bytes are string contents: skip them by runs.
        while (p < end) {
          p += plain_run(p, end, seen);
          if (p == end) break;
          const char c = *p++;
          if (c == '"') break;
          if (c == '\\' && p < end) ++p;
        }
        break;
      default: break;
    }
  }
  return deepest;
}

size_t count_opening_brackets(std::string_view text) {
  size_t total = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t left = text.size();
  while (left > 0) {
    // Counted in a byte per chunk, which compilers vectorise: 255 fit in one.
    const size_t chunk = std::min<size_t>(left, 255);
    unsigned char count = 0;
    for (size_t i = 0; i < chunk; ++i) count += static_cast<unsigned char>((p[i] == '[') | (p[i] == '{'));
    total += count;
    p += chunk;
    left -= chunk;
  }
  return total;
}

}  // namespace quillmere::json
