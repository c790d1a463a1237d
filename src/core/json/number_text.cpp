#include "json/number_text.hpp"

#include <charconv>
#include <cmath>

namespace quillmere::json {
namespace {

// Lays out the shortest round-trip digits that std::to_chars gives in its
// scientific form ("d.ddde±xx") positionally when the exponent lies in
// [min_positional, max_positional], else as d.ddde±x without leading zeros.
template <class Float>
void append_float(std::string& out, Float value, int min_positional, int max_positional) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char text[48];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
  const char* p = text;
  const char* end = result.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  // to_chars writes "e", a sign and at least two digits.
  bool negative_exponent = p[1] == '-';
  int exponent = 0;
  for (const char* e = p + 2; e < end; ++e) exponent = exponent * 10 + (*e - '0');
  if (negative_exponent) exponent = -exponent;

  if (exponent < min_positional || exponent > max_positional) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    char exp_text[8];
    auto exp_end = std::to_chars(exp_text, exp_text + sizeof exp_text, exponent < 0 ? -exponent : exponent).ptr;
    out.append(exp_text, exp_end);
  } else if (exponent >= n - 1) {
    out.append(digits, n);
    out.append(static_cast<size_t>(exponent - n + 1), '0');
    out += ".0";
  } else if (exponent >= 0) {
    out.append(digits, exponent + 1);
    out += '.';
    out.append(digits + exponent + 1, n - exponent - 1);
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, n);
  }
}

}  // namespace

void append_u64(std::string& out, uint64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void append_i64(std::string& out, int64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void append_f64(std::string& out, double value) { append_float(out, value, -5, 15); }
void append_f32(std::string& out, float value) { append_float(out, value, -6, 12); }

}  // namespace quillmere::json
