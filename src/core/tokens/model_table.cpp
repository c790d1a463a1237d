#include <array>
#include <utility>

#include "tokens/count_tokens.hpp"

namespace quillmere::tokens {

namespace {

constexpr std::string_view kO200k = "o200k_base";
constexpr std::string_view kCl100k = "cl100k_base";
constexpr std::string_view kP50k = "p50k_base";
constexpr std::string_view kP50kEdit = "p50k_edit";
constexpr std::string_view kR50k = "r50k_base";

constexpr std::pair<std::string_view, std::string_view> kExactNames[] = {
    {"chatgpt-4o-latest", kO200k},
    {"gpt-4o", kO200k},
    {"gpt-4", kCl100k},
    {"gpt-3.5-turbo", kCl100k},
    {"gpt-3.5", kCl100k},
    {"gpt-35-turbo", kCl100k},
    {"davinci-002", kCl100k},
    {"babbage-002", kCl100k},
    {"text-embedding-ada-002", kCl100k},
    {"text-embedding-3-small", kCl100k},
    {"text-embedding-3-large", kCl100k},
    {"text-davinci-003", kP50k},
    {"text-davinci-002", kP50k},
    {"code-davinci-002", kP50k},
    {"code-davinci-001", kP50k},
    {"code-cushman-002", kP50k},
    {"code-cushman-001", kP50k},
    {"davinci-codex", kP50k},
    {"cushman-codex", kP50k},
    {"text-davinci-edit-001", kP50kEdit},
    {"code-davinci-edit-001", kP50kEdit},
    {"text-davinci-001", kR50k},
    {"text-curie-001", kR50k},
    {"text-babbage-001", kR50k},
    {"text-ada-001", kR50k},
    {"davinci", kR50k},
    {"curie", kR50k},
    {"babbage", kR50k},
    {"ada", kR50k},
    {"text-similarity-davinci-001", kR50k},
    {"text-similarity-curie-001", kR50k},
    {"text-similarity-babbage-001", kR50k},
    {"text-similarity-ada-001", kR50k},
    {"text-search-davinci-doc-001", kR50k},
    {"text-search-curie-doc-001", kR50k},
    {"text-search-babbage-doc-001", kR50k},
    {"text-search-ada-doc-001", kR50k},
    {"code-search-babbage-code-001", kR50k},
    {"code-search-ada-code-001", kR50k},
    {"gpt2", kR50k},
    {"gpt-2", kR50k},
};

// Tried in this order; the first prefix the name starts with decides.
constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
    {"o1-", kO200k},
    {"chatgpt-4o-", kO200k},
    {"gpt-4o-", kO200k},
    {"gpt-4-", kCl100k},
    {"gpt-3.5-turbo-", kCl100k},
    {"gpt-35-turbo-", kCl100k},
    {"ft:gpt-4", kCl100k},
    {"ft:gpt-3.5-turbo", kCl100k},
    {"ft:davinci-002", kCl100k},
    {"ft:babbage-002", kCl100k},
};

}  // namespace

std::string_view encoding_name_for_model(std::optional<std::string_view> model) {
  const std::string_view name = model.value_or("gpt-3.5-turbo");
  for (const auto& [exact, encoding] : kExactNames)
    if (name == exact) return encoding;
  for (const auto& [prefix, encoding] : kPrefixes)
    if (name.starts_with(prefix)) return encoding;
  return kCl100k;
}

}  // namespace quillmere::tokens
