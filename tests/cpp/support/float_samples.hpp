#pragma once
// Seeded samples for comparing number-text conversions against the standard
// library's: floats of every kind (any bit pattern, short decimals as records
// hold them, subnormals, neighbours of powers of two and ten) and decimal
// texts that stress correct rounding (near halfway points, long digit runs,
// exponents beyond both ends of the range).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

namespace quillmere::testing {

template <class Float>
class FloatSamples {
  using Bits = std::conditional_t<sizeof(Float) == 8, uint64_t, uint32_t>;

 public:
  explicit FloatSamples(uint64_t seed) : random_(seed) {}

  // A finite float; the kind of sample cycles with each call.
  Float next() {
    for (;;) {
      const Float value = pick(count_++ % 5);
      if (std::isfinite(value)) return random_() % 2 ? -value : value;
    }
  }

  // A decimal text: 17 to 40 digits of a sample or of the halfway point
  // between it and its neighbour, the last digit replaced, or random digits
  // and exponent.
  std::string next_text() {
    if (count_++ % 2 == 0) {
      const Float value = next();
      long double exact = value;
      // Halfway is exact in a long double wider than Float (x86); elsewhere
      // it rounds to a neighbour, still a sample worth having.
      if (random_() % 2) exact = (exact + std::nextafter(value, std::numeric_limits<Float>::infinity())) / 2;
      char text[96];
      const int digits = 16 + static_cast<int>(random_() % 24);
      const int n = std::snprintf(text, sizeof text, "%.*Le", digits, exact);
      std::string out(text, static_cast<size_t>(n));
      const size_t e = out.find('e');
      const char nudged = static_cast<char>('0' + random_() % 10);
      out[e - 1] = nudged;
      return out;
    }
    std::string out;
    if (random_() % 2) out += '-';
    const int integer_digits = static_cast<int>(random_() % 25);
    const int fraction_digits = static_cast<int>(random_() % 25);
    // As JSON writes numbers: no leading zeros.
    if (integer_digits == 0) out += '0';
    for (int i = 0; i < integer_digits; ++i) out += static_cast<char>((i == 0 ? '1' : '0') + random_() % (i == 0 ? 9 : 10));
    if (fraction_digits > 0 || random_() % 2) {
      out += '.';
      for (int i = 0; i <= fraction_digits; ++i) out += static_cast<char>('0' + random_() % 10);
    }
    out += random_() % 2 ? "e" : "E";
    if (random_() % 2) out += random_() % 2 ? '-' : '+';
    out += std::to_string(random_() % 420);
    return out;
  }

 private:
  Float pick(unsigned kind) {
    constexpr int kMantissaBits = std::numeric_limits<Float>::digits - 1;
    switch (kind) {
      case 0:  // any bit pattern: every exponent, full-length digits
        return std::bit_cast<Float>(static_cast<Bits>(random_()));
      case 1: {  // few digits, as scores and parameters have
        const double whole = static_cast<double>(random_() % 10'000'000);
        return static_cast<Float>(whole / std::pow(10.0, static_cast<int>(random_() % 12)));
      }
      case 2:  // subnormal
        return std::bit_cast<Float>(static_cast<Bits>(random_() & ((Bits{1} << kMantissaBits) - 1)));
      case 3: {  // a neighbour of a power of two, where the spacing changes
        const int exponent = static_cast<int>(random_() % 250) - 125;
        const Float power = std::ldexp(Float(1), exponent);
        return random_() % 2 ? std::nextafter(power, Float(0)) : std::nextafter(power, Float(10) * power);
      }
      default: {  // near a power of ten
        const int exponent = static_cast<int>(random_() % 70) - 35;
        Float value = static_cast<Float>(std::pow(10.0, exponent));
        for (int step = static_cast<int>(random_() % 3); step > 0; --step) value = std::nextafter(value, Float(0));
        return value;
      }
    }
  }

  std::mt19937_64 random_;
  uint64_t count_ = 0;
};

}  // namespace quillmere::testing
