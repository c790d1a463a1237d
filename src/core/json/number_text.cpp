#include "json/number_text.hpp"

#include <charconv>
#include <cmath>

#include "util/shortest_digits.hpp"

namespace quillmere::json {
namespace {

// Lays out the shortest round-trip digits positionally when their exponent
// lies in [min_positional, max_positional], else as d.ddde±x.
template <class Float>
void append_float(std::string& out, Float value, int min_positional, int max_positional) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  const ShortestDigits shortest = shortest_digits(value);
  const char* digits = shortest.digits;
  const int n = shortest.count;
  const int exponent = shortest.exponent;

  if (exponent < min_positional || exponent > max_positional) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    append_u64(out, static_cast<uint64_t>(exponent < 0 ? -exponent : exponent));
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
