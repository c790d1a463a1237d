#include "util/uuid.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#if defined(__linux__) || defined(__APPLE__)
#include <sys/random.h>  // getrandom on Linux, getentropy on macOS
#endif

namespace quillmere {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The value of each byte as a hex digit, -1 for a byte that is none: every
// identifier a record reader meets is decoded, so one look-up per digit.
constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<int8_t>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<int8_t>(c - 'A' + 10);
  return values;
}();

int hex_value(unsigned char c) { return kHexValues[c]; }

// 32 hex digits, optionally with hyphens at the four group boundaries.
bool decode_digits(std::string_view text, bool hyphenated, Uuid& out) {
  size_t at = 0;
  for (size_t byte = 0; byte < 16; ++byte) {
    if (hyphenated && (byte == 4 || byte == 6 || byte == 8 || byte == 10)) {
      if (text[at] != '-') return false;
      ++at;
    }
    int high = hex_value(static_cast<unsigned char>(text[at]));
    int low = hex_value(static_cast<unsigned char>(text[at + 1]));
    if (high < 0 || low < 0) return false;
    out.bytes[byte] = static_cast<uint8_t>(high << 4 | low);
    at += 2;
  }
  return true;
}

// Why a text that is not one of the accepted shapes failed, in the words of
// the common UUID parsers: the first bad character, else the length, the
// group count or the first group of the wrong length.
std::string failure_reason(std::string_view input) {
  std::string_view body = input;
  size_t offset = 0;
  bool simple = true;
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
    body = body.substr(1, body.size() - 2);
    offset = 1;
    simple = false;
  } else if (body.starts_with("urn:uuid:")) {
    body.remove_prefix(9);
    offset = 9;
    simple = false;
  }
  size_t hyphens = 0;
  size_t bounds[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < body.size();) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (c >= 0x80) {
      // Report the whole character, as the text holds it.
      size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
      return "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `" +
             std::string(body.substr(i, length)) + "` at " + std::to_string(i + offset + 1);
    }
    if (c == '-') {
      if (hyphens < 4) bounds[hyphens] = i;
      ++hyphens;
    } else if (hex_value(c) < 0) {
      return "invalid character: expected an optional prefix of `urn:uuid:` followed by [0-9a-fA-F-], found `" +
             std::string(1, static_cast<char>(c)) + "` at " + std::to_string(i + offset + 1);
    }
    i += 1;
  }
  if (hyphens == 0 && simple) {
    return "invalid length: expected length 32 for simple format, found " + std::to_string(input.size());
  }
  if (hyphens != 4) return "invalid group count: expected 5, found " + std::to_string(hyphens + 1);
  constexpr size_t kGroupStarts[5] = {0, 9, 14, 19, 24};
  constexpr size_t kGroupLengths[5] = {8, 4, 4, 4, 12};
  for (size_t g = 0; g < 4; ++g) {
    if (bounds[g] != kGroupStarts[g + 1] - 1) {
      return "invalid group length in group " + std::to_string(g) + ": expected " +
             std::to_string(kGroupLengths[g]) + ", found " + std::to_string(bounds[g] - kGroupStarts[g]);
    }
  }
  return "invalid group length in group 4: expected 12, found " + std::to_string(body.size() - kGroupStarts[4]);
}

void fill_random(uint8_t* data, size_t size) {
#if defined(__linux__)
  size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(data + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done == size) return;
#endif
  // getentropy exists on every platform we build for and serves up to 256 bytes.
  if (getentropy(data, size) != 0) std::abort();  // no entropy: an identity must never repeat
}

}  // namespace

void Uuid::append_to(std::string& out) const {
  char text[36];
  size_t at = 0;
  for (size_t byte = 0; byte < 16; ++byte) {
    if (byte == 4 || byte == 6 || byte == 8 || byte == 10) text[at++] = '-';
    text[at++] = kHexDigits[bytes[byte] >> 4];
    text[at++] = kHexDigits[bytes[byte] & 0xf];
  }
  out.append(text, sizeof text);
}

std::string Uuid::to_string() const {
  std::string out;
  out.reserve(36);
  append_to(out);
  return out;
}

Result<Uuid, std::string> Uuid::parse(std::string_view text) {
  Uuid uuid;
  bool ok = false;
  if (text.size() == 32) {
    ok = decode_digits(text, false, uuid);
  } else if (text.size() == 36) {
    ok = decode_digits(text, true, uuid);
  } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    ok = decode_digits(text.substr(1, 36), true, uuid);
  } else if (text.size() == 45 && text.starts_with("urn:uuid:")) {
    ok = decode_digits(text.substr(9), true, uuid);
  }
  if (ok) return uuid;
  return fail(failure_reason(text));
}

Uuid new_uuid_v4() {
  Uuid uuid;
  fill_random(uuid.bytes.data(), uuid.bytes.size());
  uuid.bytes[6] = static_cast<uint8_t>((uuid.bytes[6] & 0x0f) | 0x40);  // version 4
  uuid.bytes[8] = static_cast<uint8_t>((uuid.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return uuid;
}

}  // namespace quillmere
