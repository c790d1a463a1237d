#pragma once
// Finds personal data in text with a set of detectors and replaces what it
// finds by fixed markers; also in every string of a JSON value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "json/value.hpp"
#include "sanitizer/pattern.hpp"
#include "sanitizer/pii_type.hpp"
#include "util/result.hpp"

namespace quillmere::sanitizer {

// One raw hit of one detector, as byte offsets into the UTF-8 text.
struct PiiMatch {
  PiiType pii_type;
  size_t start;
  size_t end;
  bool operator==(const PiiMatch&) const = default;
};

// One replacement made by sanitize. `end_position` is start_position plus the
// marker's length, not the end of the hit.
struct Redaction {
  PiiType pii_type;
  uint64_t start_position;
  uint64_t end_position;
  uint64_t original_length;
  bool operator==(const Redaction&) const = default;
};

struct SanitizationResult {
  std::string sanitized;
  std::vector<Redaction> redactions;  // ascending by start_position
};

struct PiiAnalysis {
  std::vector<PiiMatch> matches;
  std::unordered_map<PiiType, size_t, PiiTypeHash> type_counts;
  size_t total_matches = 0;
  size_t unique_types = 0;
  bool has_pii = false;
};

// One replacement inside a JSON value: where ("a.b[0]"), of what kind, how long.
struct JsonRedaction {
  std::string path;
  PiiType pii_type;
  uint64_t original_length;
  bool operator==(const JsonRedaction&) const = default;
};

struct SanitizationJsonResult {
  json::Value sanitized;
  std::vector<JsonRedaction> redactions;  // in walking order
};

// A detector that could not search the whole text ("Pattern 'emp' exceeded
// its match limit"). Going on would leave whatever it did not see in the
// clear, so the whole search fails instead: a redactor fails closed.
struct SearchError {
  std::string message;
  const std::string& display() const { return message; }
  bool operator==(const SearchError&) const = default;
};

class Sanitizer {
 public:
  // The six built-in detectors, switched on.
  Sanitizer();
  // No detectors, switched off.
  static Sanitizer disabled();

  // Adds the custom detector `name`, or replaces the one of that name; on a
  // pattern that does not compile nothing changes.
  Result<void, PatternError> add_pattern(std::string name, std::string_view pattern);
  // Removes a custom detector; built-in ones are never removed.
  bool remove_pattern(std::string_view name);
  void set_enabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  // Texts are UTF-8 (every Python str is); a text that is not valid UTF-8 is
  // not searched, since the offsets of its hits would not be those of
  // characters.

  // Every hit of every detector, ascending by start; overlaps included.
  Result<std::vector<PiiMatch>, SearchError> find_matches(std::string_view text) const;
  Result<bool, SearchError> contains_pii(std::string_view text) const;
  Result<PiiAnalysis, SearchError> analyze_pii(std::string_view text) const;
  Result<SanitizationResult, SearchError> sanitize(std::string_view text) const;
  Result<SanitizationJsonResult, SearchError> sanitize_json(const json::Value& value) const;

 private:
  struct Detector {
    PiiType pii_type;
    Pattern pattern;
    char required_byte = 0;  // a byte every match contains, or 0
    // For a pattern whose matches start in a run of these bytes right before
    // the required byte (see Pattern::find_all_before_anchors).
    std::optional<ByteSet> lead_bytes;
  };
  explicit Sanitizer(bool enabled) : enabled_(enabled) {}
  static const std::vector<Detector>& builtin_detectors();
  Result<std::vector<PiiMatch>, SearchError> collect(std::string_view text) const;
  Result<void, SearchError> sanitize_into(const json::Value& value, std::string& path, json::Value& out,
                                          std::vector<JsonRedaction>& records) const;

  // Consulted in this order: built-ins first, then custom detectors in the
  // order they were first added. The order only decides which of two equally
  // long hits at one offset is replaced.
  std::vector<Detector> detectors_;
  bool enabled_;
};

}  // namespace quillmere::sanitizer
