#pragma once
// Token counts under OpenAI's published byte-pair encodings (o200k_base,
// cl100k_base, p50k_base, p50k_edit, r50k_base), chosen by model name.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quillmere::tokens {

// The encoding of a model: exact names first, then name prefixes in a fixed
// order; any other name falls back to cl100k_base. No model means
// "gpt-3.5-turbo".
std::string_view encoding_name_for_model(std::optional<std::string_view> model);

// Tokens of text under the model's encoding, every special token allowed.
// Any bytes are accepted. Fails only when the encoding's data cannot be
// loaded (missing or corrupt files) or memory runs out.
Result<std::size_t, std::string> count_tokens(std::string_view text, std::optional<std::string_view> model);

// One count per text, in input order. A large batch is counted on several
// threads; a small one on the calling thread.
Result<std::vector<std::size_t>, std::string> count_tokens_batch(const std::vector<std::string_view>& texts,
                                                                   std::optional<std::string_view> model);

}  // namespace quillmere::tokens
