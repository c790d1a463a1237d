#include "sanitizer/case_mapping.hpp"

#include <algorithm>
#include <vector>

#include "sanitizer/case_tables.hpp"
#include "util/utf8_decode.hpp"

namespace quillmere::sanitizer {
namespace {

using namespace case_tables;

constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kSmallSigma = 0x3C3;
constexpr char32_t kFinalSigma = 0x3C2;

// Pattern names come from Python and are valid UTF-8; a stray byte would
// stand for U+FFFD.
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const Utf8Char c = decode_utf8_char(p, end);
    out.push_back(c.len ? c.cp : 0xFFFD);
    p += c.len ? c.len : 1;
  }
  return out;
}

void encode(std::string& out, char32_t cp) { append_utf8_char(out, cp); }

bool in_ranges(std::span<const CodePointRange> ranges, char32_t cp) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), cp,
                             [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

// Appends the mapping of one code point under `table`.
void append_mapped(std::string& out, const CaseTable& table, char32_t cp) {
  auto expansion = std::lower_bound(table.expansions.begin(), table.expansions.end(), cp,
                                    [](const CaseExpansion& e, char32_t value) { return e.from < value; });
  if (expansion != table.expansions.end() && expansion->from == cp) {
    for (char32_t mapped : expansion->to) {
      if (mapped) encode(out, mapped);
    }
    return;
  }
  auto run = std::upper_bound(table.runs.begin(), table.runs.end(), cp,
                              [](char32_t value, const CaseRun& r) { return value < r.first; });
  if (run != table.runs.begin()) {
    --run;
    if (cp <= run->last && (cp - run->first) % run->stride == 0) {
      encode(out, static_cast<char32_t>(static_cast<int32_t>(cp) + run->delta));
      return;
    }
  }
  encode(out, cp);
}

// Whether, skipping case-ignorable characters in the direction of `step`,
// the first other character is cased.
bool cased_beyond(const std::vector<char32_t>& cps, size_t at, int step) {
  for (auto i = static_cast<ptrdiff_t>(at) + step; i >= 0 && i < static_cast<ptrdiff_t>(cps.size()); i += step) {
    char32_t cp = cps[static_cast<size_t>(i)];
    if (!in_ranges(kCaseIgnorableRanges, cp)) return in_ranges(kCasedRanges, cp);
  }
  return false;
}

}  // namespace

std::string to_upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : decode(text)) append_mapped(out, kUpper, cp);
  return out;
}

std::string to_lower(std::string_view text) {
  std::vector<char32_t> cps = decode(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == kCapitalSigma) {
      bool final = cased_beyond(cps, i, -1) && !cased_beyond(cps, i, +1);
      encode(out, final ? kFinalSigma : kSmallSigma);
    } else {
      append_mapped(out, kLower, cps[i]);
    }
  }
  return out;
}

}  // namespace quillmere::sanitizer
