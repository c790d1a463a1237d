#include "util/shortest_digits.hpp"

#include <dragonbox/dragonbox.h>

namespace quillmere {
namespace {

// Dragonbox gives the digits as an integer without trailing zeros and the
// power of ten of its last digit.
template <class Float>
ShortestDigits from_dragonbox(Float value) {
  const auto decimal = jkj::dragonbox::to_decimal(value, jkj::dragonbox::policy::sign::ignore);
  ShortestDigits out{};
  char reversed[20];
  int n = 0;
  for (auto significand = decimal.significand; significand != 0; significand /= 10) {
    reversed[n++] = static_cast<char>('0' + significand % 10);
  }
  for (int i = 0; i < n; ++i) out.digits[i] = reversed[n - 1 - i];
  out.count = n;
  out.exponent = decimal.exponent + n - 1;
  return out;
}

}  // namespace

ShortestDigits shortest_digits(double value) { return from_dragonbox(value); }
ShortestDigits shortest_digits(float value) { return from_dragonbox(value); }

}  // namespace quillmere
