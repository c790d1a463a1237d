#include "sanitizer/pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>

namespace quillmere::sanitizer {

// Limits for caller patterns. The step limit bounds one search (about a
// hundred milliseconds of backtracking); the heap limit (in KiB) bounds the
// interpreter's backtracking frames, the JIT stack the JIT's.
constexpr uint32_t kCallerMatchLimit = 10'000'000;
constexpr uint32_t kCallerHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;

struct Pattern::Code {
  pcre2_code* code;
  ~Code() { pcre2_code_free(code); }
};

namespace {

// Search scratch space of one thread: a compiled pattern is shared by every
// thread that reads the sanitizer, but match data and JIT stacks are not.
struct Scratch {
  pcre2_match_data* data = nullptr;  // one pair: only the whole match is read
  pcre2_jit_stack* jit_stack = nullptr;
  pcre2_match_context* builtin = nullptr;
  pcre2_match_context* caller = nullptr;
  bool ready = false;

  Scratch() {
    data = pcre2_match_data_create(1, nullptr);
    jit_stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    builtin = pcre2_match_context_create(nullptr);
    caller = pcre2_match_context_create(nullptr);
    if (!data || !jit_stack || !builtin || !caller) return;
    pcre2_jit_stack_assign(builtin, nullptr, jit_stack);
    pcre2_jit_stack_assign(caller, nullptr, jit_stack);
    pcre2_set_match_limit(caller, kCallerMatchLimit);
    pcre2_set_heap_limit(caller, kCallerHeapLimitKiB);
    // The engine's default limits would stop a built-in pattern on a long
    // enough text; these are linear and need none.
    pcre2_set_match_limit(builtin, UINT32_MAX);
    pcre2_set_heap_limit(builtin, UINT32_MAX);
    ready = true;
  }
  ~Scratch() {
    pcre2_match_context_free(caller);
    pcre2_match_context_free(builtin);
    pcre2_jit_stack_free(jit_stack);
    pcre2_match_data_free(data);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

// Why a search stopped early, as the end of "Pattern 'name' ...".
std::string stop_reason(int rc) {
  switch (rc) {
    case PCRE2_ERROR_MATCHLIMIT: return "exceeded its match limit";
    case PCRE2_ERROR_HEAPLIMIT: return "exceeded its memory limit";
    case PCRE2_ERROR_JIT_STACKLIMIT: return "exceeded its stack limit";
    case PCRE2_ERROR_NOMEMORY: return "ran out of memory";
    default: {
      PCRE2_UCHAR buffer[256];
      int length = pcre2_get_error_message(rc, buffer, sizeof buffer);
      return "failed: " + (length > 0 ? std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length))
                                      : "error " + std::to_string(rc));
    }
  }
}

size_t next_code_point(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

}  // namespace

Result<Pattern, PatternError> Pattern::compile(std::string_view text, Origin origin) {
  // \C matches a single byte even in UTF mode and could end a match inside a
  // character; the replacement would then cut the text apart mid-character.
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (origin == Origin::Caller) options |= PCRE2_NEVER_BACKSLASH_C;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &error, &offset,
                                   nullptr);
  if (!code) {
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(error, buffer, sizeof buffer);
    std::string message = length > 0 ? std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length))
                                     : "error " + std::to_string(error);
    return fail(PatternError{message + " at offset " + std::to_string(offset)});
  }
  // Where JIT is unavailable the interpreter runs the same pattern.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto shared = std::shared_ptr<Code>(new (std::nothrow) Code{code});
  if (!shared) {
    pcre2_code_free(code);
    return fail(PatternError{"out of memory"});
  }
  return Pattern(std::move(shared), origin);
}

Result<void, std::string> Pattern::find_all(std::string_view text, std::vector<Span>& out) const {
  Scratch& scratch = thread_scratch();
  if (!scratch.ready) return fail(std::string("had no memory to search with"));
  pcre2_match_context* context = origin_ == Origin::Caller ? scratch.caller : scratch.builtin;
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  // The text was checked once by its owner; checking it again on every
  // search from a new offset would make the scan quadratic.
  constexpr uint32_t options = PCRE2_NO_UTF_CHECK;
  size_t offset = 0;
  bool matched_before = false;
  size_t previous_end = 0;
  while (offset <= text.size()) {
    int rc = pcre2_match(code_->code, subject, text.size(), offset, options, scratch.data, context);
    if (rc == PCRE2_ERROR_NOMATCH) return {};
    if (rc < 0) return fail(stop_reason(rc));
    const PCRE2_SIZE* pair = pcre2_get_ovector_pointer(scratch.data);
    Span span{pair[0], pair[1]};
    // \K can do this; there is no sane range to replace.
    if (span.start > span.end) return fail(std::string("gave a match that ends before it starts"));
    if (span.start == span.end) {
      offset = next_code_point(text, span.end);
      if (matched_before && span.end == previous_end) continue;
    } else {
      offset = span.end;
    }
    out.push_back(span);
    matched_before = true;
    previous_end = span.end;
  }
  return {};
}

Result<void, std::string> Pattern::find_all_before_anchors(std::string_view text, char anchor, const ByteSet& lead,
                                                            std::vector<Span>& out) const {
  Scratch& scratch = thread_scratch();
  if (!scratch.ready) return fail(std::string("had no memory to search with"));
  pcre2_match_context* context = origin_ == Origin::Caller ? scratch.caller : scratch.builtin;
  auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  constexpr uint32_t options = PCRE2_NO_UTF_CHECK;
  size_t searched = 0;  // where find_all's next search would start
  for (;;) {
    const size_t at = text.find(anchor, searched);
    if (at == std::string_view::npos) return {};
    // The run of lead bytes before the anchor, within what is still
    // unsearched: no match starts between `searched` and it, so a search
    // from there finds the match a search from `searched` would, whichever
    // anchor that match holds. Lead bytes are ASCII: a code point starts there.
    size_t start = at;
    while (start > searched && lead[static_cast<unsigned char>(text[start - 1])]) --start;
    if (start == at) {
      searched = at + 1;
      continue;
    }
    int rc = pcre2_match(code_->code, subject, text.size(), start, options, scratch.data, context);
    if (rc == PCRE2_ERROR_NOMATCH) return {};
    if (rc < 0) return fail(stop_reason(rc));
    const PCRE2_SIZE* pair = pcre2_get_ovector_pointer(scratch.data);
    if (pair[1] <= pair[0]) return fail(std::string("gave an empty match, which holds no anchor"));
    out.push_back({pair[0], pair[1]});
    searched = pair[1];
  }
}

}  // namespace quillmere::sanitizer
