#pragma once
// The pattern texts of the six built-in detectors, in the order the
// sanitizer compiles them.
#include <span>
#include <string>
#include <string_view>

#include "sanitizer/pii_type.hpp"

namespace quillmere::sanitizer {

struct BuiltinPattern {
  PiiType::Kind kind;
  std::string_view text;
  bool starts_with_digit;  // every match begins with a \d
  // A byte every match contains, or 0: a text without it is not searched.
  // (The engine's own check of a required character picks the last literal
  // of a pattern, which for an address is its common '.', not its '@'.)
  char required_byte = 0;
  // When set, every match is a run of these bytes right before the required
  // byte and then more (an address's local part before its '@'): only the
  // starts inside such runs need trying.
  std::string_view lead_bytes = {};
};

std::span<const BuiltinPattern> builtin_patterns();

// The text to compile: \b and \s become Unicode's word boundary and white
// space, which PCRE2's own differ from. With the Unicode-aware \d first, the engine cannot
// tell which bytes a match may start at and tries every position; a leading
// look-ahead for what a decimal digit's first byte can be (an ASCII digit or
// any non-ASCII character) restores that quick scan without changing a match.
std::string compiled_text(const BuiltinPattern& pattern);

}  // namespace quillmere::sanitizer
