#include "http/charset.hpp"

#include <array>
#include <cstdint>

#include "http/ascii.hpp"
#include "util/utf8_decode.hpp"

namespace quillmere::http {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";




// How many bytes at p form the longest prefix of a well-formed sequence
// (at least 1): those are replaced together by one U+FFFD.
size_t malformed_length(const unsigned char* p, const unsigned char* end) {
  const unsigned b0 = p[0];
  size_t need;
  unsigned low = 0x80, high = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  size_t length = 1;
  if (p + length < end && p[length] >= low && p[length] <= high) {
    ++length;
    while (length < need && p + length < end && (p[length] & 0xC0) == 0x80) ++length;
  }
  return length;
}

std::string decode_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto end = p + bytes.size();
  while (p < end) {
    const Utf8Char c = decode_utf8_char(p, end);
    if (c.len) {
      out.append(reinterpret_cast<const char*>(p), c.len);
      p += c.len;
    } else {
      out += kReplacement;
      p += malformed_length(p, end);
    }
  }
  return out;
}

// windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string decode_windows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    append_utf8_char(out, c >= 0x80 && c <= 0x9F ? kWindows1252High[c - 0x80] : c);
  }
  return out;
}

std::string decode_utf16(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit_at = [&](size_t i) -> uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return little_endian ? (a | (b << 8)) : ((a << 8) | b);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const uint32_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const uint32_t next = unit_at(i + 2);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8_char(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += kReplacement;
    } else {
      append_utf8_char(out, unit);
    }
  }
  if (i < bytes.size()) out += kReplacement;  // an odd byte at the end
  return out;
}

}  // namespace

Charset charset_of_content_type(std::string_view content_type) {
  size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    std::string_view rest = content_type.substr(semicolon + 1);
    const size_t next = rest.find(';');
    std::string_view parameter = trim_blanks(rest.substr(0, next));
    semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || lower_ascii(trim_blanks(parameter.substr(0, equals))) != "charset") continue;
    std::string_view value = trim_blanks(parameter.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    const std::string label = lower_ascii(trim_blanks(value));
    if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8") return Charset::Utf8;
    if (label == "utf-16le" || label == "utf-16") return Charset::Utf16Le;
    if (label == "utf-16be") return Charset::Utf16Be;
    for (std::string_view latin : {"windows-1252", "iso-8859-1", "latin1", "l1", "us-ascii", "ascii", "cp1252",
                                   "cp819", "ibm819", "iso_8859-1", "iso8859-1", "iso-ir-100", "x-cp1252",
                                   "ansi_x3.4-1968", "iso_8859-1:1987", "csisolatin1"}) {
      if (label == latin) return Charset::Windows1252;
    }
    return Charset::Utf8;
  }
  return Charset::Utf8;
}

std::string decode_to_utf8(std::string_view bytes, Charset charset) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return decode_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), false);
  switch (charset) {
    case Charset::Utf8: return decode_utf8(bytes);
    case Charset::Windows1252: return decode_windows1252(bytes);
    case Charset::Utf16Le: return decode_utf16(bytes, true);
    case Charset::Utf16Be: return decode_utf16(bytes, false);
  }
  return decode_utf8(bytes);
}

}  // namespace quillmere::http
