#pragma once
// One compiled detector pattern (PCRE2, Unicode-aware, JIT-compiled where the
// platform allows) and the iteration over its successive matches.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quillmere::sanitizer {

// add_pattern's error: the compiler's description of the problem.
struct PatternError {
  std::string message;
  std::string display() const { return "Invalid pattern: " + message; }
  bool operator==(const PatternError&) const = default;
};

// Which of the 256 byte values belong to a set.
using ByteSet = std::array<bool, 256>;

// Byte range of one match; `end` exclusive.
struct Span {
  size_t start;
  size_t end;
  bool operator==(const Span&) const = default;
};

class Pattern {
 public:
  // Built-in patterns are fixed texts, written to run in linear time, and
  // search without a step or memory limit. Caller patterns are outside input:
  // they run under a step limit, a memory limit and a bounded JIT stack, so a
  // pattern that backtracks without end gives up instead of hanging or
  // exhausting memory.
  enum class Origin { Builtin, Caller };

  static Result<Pattern, PatternError> compile(std::string_view text, Origin origin);

  // Appends every successive non-overlapping match in `text`, which must be
  // valid UTF-8. Each search starts where the previous match ended; an empty
  // match right at the end of the previous match is skipped by moving on one
  // code point. When the engine gives up part-way (a limit was reached, no
  // memory to search with) the error says why ("exceeded its match limit"):
  // the matches before that point are kept, the rest of the text is unsearched.
  Result<void, std::string> find_all(std::string_view text, std::vector<Span>& out) const;

  // The same matches, for a pattern whose every match begins with a run of
  // `lead` bytes right before an `anchor` byte (an address: local part, '@',
  // domain). No other position can start a match, so each search starts at
  // the run before the next anchor instead of going through every position
  // of the text in between; no byte is searched more often than by find_all.
  Result<void, std::string> find_all_before_anchors(std::string_view text, char anchor, const ByteSet& lead,
                                                    std::vector<Span>& out) const;

 private:
  struct Code;
  Pattern(std::shared_ptr<const Code> code, Origin origin) : code_(std::move(code)), origin_(origin) {}
  std::shared_ptr<const Code> code_;  // immutable once compiled, so copies share it
  Origin origin_;
};

}  // namespace quillmere::sanitizer
