#include "cost/text_estimate.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::cost {

uint64_t estimate_input_tokens(std::string_view text) {
  bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  double bytes = static_cast<double>(text.size());
  auto tokens = static_cast<uint64_t>(std::ceil(ascii ? bytes * 0.25 : bytes / 3.0));
  return tokens + tokens / 20;
}

uint64_t estimate_tokens(std::string_view text) { return std::max<uint64_t>(text.size() / 4, 1); }

}  // namespace quillmere::cost
