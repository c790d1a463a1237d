#include "drift/similarity.hpp"

#include <algorithm>
#include <cmath>

#include "drift/code_points.hpp"
#include "drift/levenshtein.hpp"
#include "drift/number_text.hpp"

namespace quillmere::drift {
namespace {

double numeric_similarity(double x, double y) {
  // Equal numbers are identical, two infinities of one sign among them
  // (their difference would be NaN); NaN equals nothing.
  if (x == y) return 1.0;
  double mean = (std::fabs(x) + std::fabs(y)) * 0.5;
  // Halving first keeps two huge finite numbers from reading as infinitely
  // large, and so as equal.
  if (std::isinf(mean) && std::isfinite(x) && std::isfinite(y)) mean = std::fabs(x) * 0.5 + std::fabs(y) * 0.5;
  if (mean == 0) return 1.0;
  const double similarity = 1.0 - std::fabs(x - y) / mean;
  return similarity > 0 ? similarity : 0.0;  // also when an infinity or NaN makes it NaN
}

double text_similarity(std::u32string_view a, std::u32string_view b) {
  const size_t longer = std::max(a.size(), b.size());
  if (longer == 0) return 1.0;
  return 1.0 - static_cast<double>(levenshtein_distance(a, b)) / static_cast<double>(longer);
}

}  // namespace

ComparableText::ComparableText(std::string_view text)
    : text(text), number(read_number(text)), chars(code_points(text)) {}

double similarity(const ComparableText& a, const ComparableText& b) {
  if (a.text == b.text) return 1.0;
  if (a.number && b.number) return numeric_similarity(*a.number, *b.number);
  return text_similarity(a.chars, b.chars);
}

double output_similarity(std::string_view a, std::string_view b) {
  if (a == b) return 1.0;
  return similarity(ComparableText(a), ComparableText(b));
}

}  // namespace quillmere::drift
