#pragma once
// Levenshtein distance (insertions, deletions and substitutions, each costing
// one) between two sequences of code points, computed bit-parallel: 64 cells
// of a column of the edit table per machine word (Myers 1999, in Hyyrö's 2003
// formulation, with blocks for patterns longer than one word).
#include <cstddef>
#include <string_view>

namespace quillmere::drift {

std::size_t levenshtein_distance(std::u32string_view a, std::u32string_view b);

}  // namespace quillmere::drift
