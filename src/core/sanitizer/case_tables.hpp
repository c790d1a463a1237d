#pragma once
// Unicode case data, generated into case_tables.cpp by make_case_tables.py.
#include <cstdint>
#include <span>

namespace quillmere::sanitizer::case_tables {

// Code points first, first + stride, ... up to last map to themselves plus delta.
struct CaseRun {
  char32_t first;
  char32_t last;
  uint8_t stride;
  int32_t delta;
};

// A code point whose mapping is two or three code points (unused ones 0).
struct CaseExpansion {
  char32_t from;
  char32_t to[3];
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

struct CaseTable {
  std::span<const CaseRun> runs;               // ascending by first
  std::span<const CaseExpansion> expansions;   // ascending by from
};

extern const CaseTable kUpper;
extern const CaseTable kLower;
extern const std::span<const CodePointRange> kCaseIgnorableRanges;
extern const std::span<const CodePointRange> kCasedRanges;

}  // namespace quillmere::sanitizer::case_tables
