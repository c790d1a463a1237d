#include "sanitizer/builtin_patterns.hpp"

namespace quillmere::sanitizer {
namespace {

using Kind = PiiType::Kind;

// \d, \s and \b are Unicode-aware (the patterns are compiled with UCP);
// [0-9] and the other explicit classes are exactly the characters listed.
constexpr BuiltinPattern kPatterns[] = {
    // The last alternative, nine digits in a row, deliberately has no word
    // boundaries.
    {Kind::Ssn, R"(\b\d{3}-\d{2}-\d{4}\b|\b\d{3}\s\d{2}\s\d{4}\b|\d{9})", true},
    {Kind::CreditCard, R"(\b\d{4}[-\s]?\d{4}[-\s]?\d{4}[-\s]?\d{4}\b)", true},
    // The last class also admits '|'.
    {Kind::Email, R"(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Z|a-z]{2,}\b)", false, '@'},
    {Kind::Phone, R"((?:\+?1[-.\s]?)?\(?[0-9]{3}\)?[-.\s]?[0-9]{3}[-.\s]?[0-9]{4})", false},
    // Key prefixes: OpenAI, our own, two generic ones, Google API keys, AWS
    // access-key ids, Google OAuth access tokens, Slack tokens. The prefix is
    // part of the match, so the whole key is replaced.
    {Kind::ApiKey, R"(\b(?:sk-|vek_|api_|key_|AIza|AKIA|ya29\.|xox[bpoa]-)[A-Za-z0-9_-]{15,}\b)", false},
    {Kind::IpAddress,
     R"(\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\b)", false},
};

}  // namespace

std::span<const BuiltinPattern> builtin_patterns() { return kPatterns; }

std::string compiled_text(const BuiltinPattern& pattern) {
  if (!pattern.starts_with_digit) return std::string(pattern.text);
  return R"((?=[0-9\x{80}-\x{10ffff}])(?:)" + std::string(pattern.text) + ")";
}

}  // namespace quillmere::sanitizer
