#pragma once
// How alike two outputs are, from 0 (nothing in common) to 1 (the same).
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::drift {

// An output read once (as a number, and as code points) for comparison with
// many others.
struct ComparableText {
  explicit ComparableText(std::string_view text);

  std::string_view text;  // not owned
  std::optional<double> number;
  std::u32string chars;
};

// Byte-equal texts are 1. Two numbers compare by their difference relative
// to their mean magnitude; everything else by normalized edit distance over
// code points. Symmetric.
double similarity(const ComparableText& a, const ComparableText& b);
double output_similarity(std::string_view a, std::string_view b);

}  // namespace quillmere::drift
