#pragma once
// Float texts of messages and representations (not of the JSON form):
// `shortest` is the shortest decimal that reads back as the same value,
// always positional (no exponent) and without a fraction when the value is
// whole ("1", "0.25", "1000000000000000000000", "0.0000001"); `fixed` has
// exactly `digits` digits after the point. Infinities read "inf"/"-inf" and
// NaN "NaN".
#include <string>

namespace quillmere {

std::string shortest_float_text(double value);
std::string fixed_float_text(double value, int digits);

}  // namespace quillmere
