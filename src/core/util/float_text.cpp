#include "util/float_text.hpp"

#include <cmath>
#include <cstdio>

#include "util/shortest_digits.hpp"

namespace quillmere {
namespace {

const char* not_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "inf" : "-inf";
}

}  // namespace

std::string shortest_float_text(double value) {
  if (!std::isfinite(value)) return not_finite_text(value);
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0";
  const ShortestDigits shortest = shortest_digits(value);
  const std::string digits(shortest.digits, static_cast<size_t>(shortest.count));
  const int point = shortest.exponent + 1;  // digits before the point
  if (point <= 0) {
    out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return out;
}

std::string fixed_float_text(double value, int digits) {
  if (!std::isfinite(value)) return not_finite_text(value);
  // printf rounds the exact binary value, as the text promises; only its
  // decimal point follows the C locale, so whatever stands between the
  // integer digits and the fraction becomes '.'.
  char buffer[513];  // 512 characters and the terminator
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  if (length < 0 || static_cast<size_t>(length) >= sizeof buffer) return "NaN";
  std::string out;
  bool point_written = false;
  for (int i = 0; i < length; ++i) {
    const char c = buffer[i];
    if ((c >= '0' && c <= '9') || (c == '-' && i == 0)) {
      out += c;
    } else if (!point_written) {
      out += '.';
      point_written = true;
    }
  }
  return out;
}

}  // namespace quillmere
