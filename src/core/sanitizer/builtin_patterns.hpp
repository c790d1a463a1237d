#pragma once
// The pattern texts of the six built-in detectors, in the order the
// sanitizer compiles them.
#include <span>
#include <string_view>

#include "sanitizer/pii_type.hpp"

namespace quillmere::sanitizer {

struct BuiltinPattern {
  PiiType::Kind kind;
  std::string_view text;
};

std::span<const BuiltinPattern> builtin_patterns();

}  // namespace quillmere::sanitizer
