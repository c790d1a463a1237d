#include "sanitizer/sanitizer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "json/utf8.hpp"
#include "sanitizer/builtin_patterns.hpp"

namespace quillmere::sanitizer {

// Compiled once per process: compiled code is immutable, so every sanitizer
// shares it (making a sanitizer costs a copy of six handles, not six JIT
// compilations).
const std::vector<Sanitizer::Detector>& Sanitizer::builtin_detectors() {
  static const std::vector<Detector> detectors = [] {
    std::vector<Detector> list;
    for (const BuiltinPattern& builtin : builtin_patterns()) {
      auto compiled = Pattern::compile(compiled_text(builtin), Pattern::Origin::Builtin);
      if (!compiled) {
        // Fixed texts: only a build of the engine without Unicode support
        // gets here, and a sanitizer that silently lacked a detector would
        // let that kind of data through.
        std::fprintf(stderr, "quillmere: built-in pattern does not compile: %s\n", compiled.error().message.c_str());
        std::abort();
      }
      std::optional<ByteSet> lead;
      if (!builtin.lead_bytes.empty()) {
        lead.emplace();
        for (char c : builtin.lead_bytes) (*lead)[static_cast<unsigned char>(c)] = true;
      }
      list.push_back({PiiType(builtin.kind), std::move(*compiled), builtin.required_byte, lead});
    }
    return list;
  }();
  return detectors;
}

Sanitizer::Sanitizer() : detectors_(builtin_detectors()), enabled_(true) {}

Sanitizer Sanitizer::disabled() { return Sanitizer(false); }

Result<void, PatternError> Sanitizer::add_pattern(std::string name, std::string_view pattern) {
  auto compiled = Pattern::compile(pattern, Pattern::Origin::Caller);
  if (!compiled) return fail(std::move(compiled.error()));
  PiiType type = PiiType::custom(std::move(name));
  auto same = std::find_if(detectors_.begin(), detectors_.end(), [&](const Detector& d) { return d.pii_type == type; });
  if (same != detectors_.end()) same->pattern = std::move(*compiled);
  else detectors_.push_back({std::move(type), std::move(*compiled)});
  return {};
}

bool Sanitizer::remove_pattern(std::string_view name) {
  auto same = std::find_if(detectors_.begin(), detectors_.end(), [&](const Detector& d) {
    return d.pii_type.kind() == PiiType::Kind::Custom && d.pii_type.custom_name() == name;
  });
  if (same == detectors_.end()) return false;
  detectors_.erase(same);
  return true;
}

// Hits in collection order: detector by detector, each in text order.
Result<std::vector<PiiMatch>, SearchError> Sanitizer::collect(std::string_view text) const {
  std::vector<PiiMatch> hits;
  if (!enabled_ || detectors_.empty() || !json::is_valid_utf8(text)) return hits;
  std::vector<Span> spans;
  for (const Detector& detector : detectors_) {
    if (detector.required_byte != 0 && text.find(detector.required_byte) == std::string_view::npos) continue;
    spans.clear();
    auto searched = detector.lead_bytes
                        ? detector.pattern.find_all_before_anchors(text, detector.required_byte, *detector.lead_bytes, spans)
                        : detector.pattern.find_all(text, spans);
    if (!searched) {
      const PiiType& type = detector.pii_type;
      std::string name = type.kind() == PiiType::Kind::Custom ? type.custom_name() : type.python_name();
      return fail(SearchError{"Pattern '" + name + "' " + searched.error()});
    }
    for (Span span : spans) hits.push_back({detector.pii_type, span.start, span.end});
  }
  return hits;
}

Result<std::vector<PiiMatch>, SearchError> Sanitizer::find_matches(std::string_view text) const {
  auto hits = collect(text);
  if (!hits) return hits;
  std::stable_sort(hits->begin(), hits->end(), [](const PiiMatch& a, const PiiMatch& b) { return a.start < b.start; });
  return hits;
}

Result<bool, SearchError> Sanitizer::contains_pii(std::string_view text) const {
  auto hits = collect(text);
  if (!hits) return fail(std::move(hits.error()));
  return !hits->empty();
}

Result<PiiAnalysis, SearchError> Sanitizer::analyze_pii(std::string_view text) const {
  auto hits = find_matches(text);
  if (!hits) return fail(std::move(hits.error()));
  PiiAnalysis analysis;
  analysis.matches = std::move(*hits);
  for (const PiiMatch& hit : analysis.matches) ++analysis.type_counts[hit.pii_type];
  analysis.total_matches = analysis.matches.size();
  analysis.unique_types = analysis.type_counts.size();
  analysis.has_pii = !analysis.matches.empty();
  return analysis;
}

Result<SanitizationResult, SearchError> Sanitizer::sanitize(std::string_view text) const {
  SanitizationResult result;
  auto collected = collect(text);
  if (!collected) return fail(std::move(collected.error()));
  std::vector<PiiMatch>& hits = *collected;
  if (hits.empty()) {
    result.sanitized = std::string(text);
    return result;
  }
  // Longest first among hits at one offset, so that it is the one kept.
  std::stable_sort(hits.begin(), hits.end(), [](const PiiMatch& a, const PiiMatch& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.end - a.start > b.end - b.start;
  });
  // Overlapping hits form one region, replaced once under the kind of its
  // longest hit (the first collected among equally long ones). The region is
  // the union of its hits: replacing only the longest hit would leave the
  // part of a shorter hit that sticks out of it in the clear.
  std::vector<PiiMatch> regions;
  std::vector<size_t> longest;  // per region: byte length of its representative hit
  for (PiiMatch& hit : hits) {
    size_t length = hit.end - hit.start;
    if (regions.empty() || hit.start >= regions.back().end) {
      regions.push_back(std::move(hit));
      longest.push_back(length);
      continue;
    }
    PiiMatch& region = regions.back();
    region.end = std::max(region.end, hit.end);
    if (length > longest.back()) {
      region.pii_type = std::move(hit.pii_type);
      longest.back() = length;
    }
  }
  // The output is written front to back in one pass: replacing in place, even
  // from the end, would move the whole tail of the text once per region.
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  result.redactions.reserve(regions.size());
  for (const PiiMatch& region : regions) {
    std::string marker = region.pii_type.replacement();
    out.append(text, copied, region.start - copied);
    out += marker;
    copied = region.end;
    result.redactions.push_back({region.pii_type, region.start, region.start + marker.size(), region.end - region.start});
  }
  out.append(text, copied);
  result.sanitized = std::move(out);
  return result;
}

Result<void, SearchError> Sanitizer::sanitize_into(const json::Value& value, std::string& path, json::Value& out,
                                                   std::vector<JsonRedaction>& records) const {
  if (value.is_string()) {
    auto done = sanitize(value.as_string());
    if (!done) return fail(std::move(done.error()));
    for (const Redaction& r : done->redactions) records.push_back({path, r.pii_type, r.original_length});
    out = json::Value(std::move(done->sanitized));
  } else if (value.is_array()) {
    const json::Array& items = value.as_array();
    json::Array copy(items.size());
    size_t outer = path.size();
    for (size_t i = 0; i < items.size(); ++i) {
      path += '[';
      path += std::to_string(i);
      path += ']';
      auto done = sanitize_into(items[i], path, copy[i], records);
      if (!done) return done;
      path.resize(outer);
    }
    out = json::Value(std::move(copy));
  } else if (value.is_object()) {
    json::Object copy;
    copy.reserve(value.as_object().size());
    size_t outer = path.size();
    for (const auto& [key, member] : value.as_object()) {
      if (outer > 0) path += '.';
      path += key;
      json::Value sanitized;
      auto done = sanitize_into(member, path, sanitized, records);
      if (!done) return done;
      copy.emplace_hint(copy.end(), key, std::move(sanitized));
      path.resize(outer);
    }
    out = json::Value(std::move(copy));
  } else {
    out = value;
  }
  return {};
}

Result<SanitizationJsonResult, SearchError> Sanitizer::sanitize_json(const json::Value& value) const {
  SanitizationJsonResult result;
  if (!enabled_) {
    result.sanitized = value;
    return result;
  }
  std::string path;
  auto done = sanitize_into(value, path, result.sanitized, result.redactions);
  if (!done) return fail(std::move(done.error()));
  return result;
}

}  // namespace quillmere::sanitizer
