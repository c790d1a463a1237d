#pragma once
// Token counts guessed from the size of a text, without a tokenizer.
#include <cstdint>
#include <string_view>

namespace quillmere::cost {

// The input tokens that a prompt is priced at: about four bytes per token
// for ASCII text and three for anything else, plus a 5 percent margin.
uint64_t estimate_input_tokens(std::string_view text);

// The rougher count of one token per four bytes, never below 1.
uint64_t estimate_tokens(std::string_view text);

}  // namespace quillmere::cost
