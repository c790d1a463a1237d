#include "sanitizer/builtin_patterns.hpp"

namespace quillmere::sanitizer {
namespace {

using Kind = PiiType::Kind;

// \d is Unicode's decimal digit (the patterns are compiled with UCP); \b and
// \s are Unicode's word boundary and white space (see compiled_text), and
// \< and \> the same boundary where a word character is known to follow or
// to precede, which is cheaper to test; [0-9] and the other explicit classes
// are exactly the characters listed.
constexpr BuiltinPattern kPatterns[] = {
    // The last alternative, nine digits in a row, deliberately has no word
    // boundaries.
    {Kind::Ssn, R"(\<\d{3}-\d{2}-\d{4}\>|\<\d{3}\s\d{2}\s\d{4}\>|\d{9})", true},
    {Kind::CreditCard, R"(\<\d{4}[-\s]?\d{4}[-\s]?\d{4}[-\s]?\d{4}\>)", true},
    // The last class also admits '|'.
    {Kind::Email, R"(\b[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Z|a-z]{2,}\b)", false, '@',
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._%+-"},
    {Kind::Phone, R"((?:\+?1[-.\s]?)?\(?[0-9]{3}\)?[-.\s]?[0-9]{3}[-.\s]?[0-9]{4})", false},
    // Key prefixes: OpenAI, our own, two generic ones, Google API keys, AWS
    // access-key ids, Google OAuth access tokens, Slack tokens. The prefix is
    // part of the match, so the whole key is replaced.
    {Kind::ApiKey, R"(\<(?:sk-|vek_|api_|key_|AIza|AKIA|ya29\.|xox[bpoa]-)[A-Za-z0-9_-]{15,}\b)", false},
    {Kind::IpAddress,
     R"(\<(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\>)", false},
};

// Unicode's word characters: Alphabetic, marks, decimal digits, connector
// punctuation and the two join controls. PCRE2's \w with UCP differs: it
// takes other numbers (², ①, ½) and misses most marks, U+200D and U+FF3F.
constexpr std::string_view kWordChar = R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D}])";

// Between a word character and anything else, in either order.
std::string word_boundary() {
  const std::string w(kWordChar);
  return "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
}
// The boundary in front of a word character, and behind one.
std::string word_start() { return "(?<!" + std::string(kWordChar) + ")"; }
std::string word_end() { return "(?!" + std::string(kWordChar) + ")"; }

// Unicode's White_Space, as the body of a class. PCRE2's \s with UCP also
// takes U+180E, which is no longer a space.
constexpr std::string_view kSpaces =
    R"(\t\n\x0B\f\r\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

// The pattern with \b, \<, \> and \s spelled out as the classes above; other
// escapes are copied as they are. The texts hold no nested or bracket-first
// classes.
std::string unicode_classes(std::string_view text) {
  static const std::string boundary = word_boundary();
  static const std::string start = word_start();
  static const std::string end = word_end();
  std::string out;
  bool in_class = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char escaped = text[++i];
      if (escaped == 'b' && !in_class) {
        out += boundary;
      } else if (escaped == '<') {
        out += start;
      } else if (escaped == '>') {
        out += end;
      } else if (escaped == 's') {
        if (!in_class) out += '[';
        out += kSpaces;
        if (!in_class) out += ']';
      } else {
        out += c;
        out += escaped;
      }
      continue;
    }
    if (c == '[') in_class = true;
    if (c == ']') in_class = false;
    out += c;
  }
  return out;
}

}  // namespace

std::span<const BuiltinPattern> builtin_patterns() { return kPatterns; }

std::string compiled_text(const BuiltinPattern& pattern) {
  std::string text = unicode_classes(pattern.text);
  if (!pattern.starts_with_digit) return text;
  return R"((?=[0-9\x{80}-\x{10ffff}])(?:)" + text + ")";
}

}  // namespace quillmere::sanitizer
