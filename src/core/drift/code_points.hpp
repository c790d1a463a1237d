#pragma once
// Texts as sequences of Unicode code points, the unit in which edit distance
// is counted.
#include <string>
#include <string_view>

namespace quillmere::drift {

// Decodes UTF-8. A byte that does not begin a valid sequence stands alone as
// 0x110000 plus the byte: above every character, so it never equals a real
// character, and distinct bytes stay distinct.
std::u32string code_points(std::string_view text);

}  // namespace quillmere::drift
