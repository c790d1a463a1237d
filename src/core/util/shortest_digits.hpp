#pragma once
// The shortest decimal digits that read back as the same float: the one
// candidate nearest the value, ties to an even last digit. Number texts of the
// JSON form (which checksums hash) and of messages lay these digits out.
#include <cstdint>

namespace quillmere {

struct ShortestDigits {
  char digits[17];  // no leading or trailing zeros
  int count;        // digits in use, 1 to 17
  int exponent;     // of the first digit: the value is d.ddd × 10^exponent
};

// For finite, nonzero values; the sign is the caller's.
ShortestDigits shortest_digits(double value);
ShortestDigits shortest_digits(float value);

}  // namespace quillmere
