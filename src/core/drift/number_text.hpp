#pragma once
// Outputs that are numbers are compared as numbers.
#include <optional>
#include <string_view>

namespace quillmere::drift {

// The value of a text that is wholly one float: an optional sign, then digits
// with an optional fraction (at least one digit on either side of the point)
// and an optional exponent, or inf, infinity or nan in any case. No white
// space around it. Out-of-range values become infinity or zero.
std::optional<double> read_number(std::string_view text);

}  // namespace quillmere::drift
