#pragma once
// A string literal usable as a template argument, so that method tables can
// name their methods and parameters in one declarative line.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quillmere::python {

template <size_t N>
struct FixedString {
  char text[N]{};
  constexpr FixedString(const char (&literal)[N]) { std::copy_n(literal, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
  constexpr const char* c_str() const { return text; }
};

}  // namespace quillmere::python
