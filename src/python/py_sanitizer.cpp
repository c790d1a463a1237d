#include "py_sanitizer.hpp"

#include "binding/dict_builder.hpp"
#include "binding/methods.hpp"
#include "binding/property_dict.hpp"
#include "sanitizer/case_mapping.hpp"

namespace quillmere::python {
namespace {

using sanitizer::Redaction;
using sanitizer::SanitizationJsonResult;
using sanitizer::SanitizationResult;
using sanitizer::Sanitizer;

// A parameter that must be a bool (or NumPy's boolean scalar): ints and other
// objects with a truth value are refused, so set_enabled(0) cannot pass.
struct Flag {
  bool value;
};

}  // namespace

template <>
struct Argument<Flag> {
  using Holder = Flag;
  static PyResult<Holder> convert(PyObject* o) {
    if (PyBool_Check(o)) return Flag{o == Py_True};
    // The JSON conversion knows NumPy's boolean without importing NumPy;
    // plain numbers, texts and containers are refused before it runs.
    if (!PyNumber_Check(o) || PyLong_Check(o) || PyFloat_Check(o)) return raise_cannot_convert(o, "PyBool");
    auto value = py_to_json_value(o);
    if (!value) return raised;
    if (!value->is_bool()) return raise_cannot_convert(o, "PyBool");
    return Flag{value->as_bool()};
  }
  static Flag pass(Holder& h) { return h; }
};

namespace {

// ---- Sanitizer -------------------------------------------------------------

PyObject* make_disabled(PyObject*, PyObject*) {
  return guarded([]() -> PyResult<Ref> { return create_object(Sanitizer::disabled()); });
}

// A detector that could not search the whole text fails the call (ValueError
// naming it) rather than let what it missed through.
PyResult<SanitizationResult> sanitize(const Sanitizer& s, std::string text) { return or_value_error(s.sanitize(text)); }
PyResult<SanitizationJsonResult> sanitize_json(const Sanitizer& s, json::Value data) {
  return or_value_error(s.sanitize_json(data));
}
PyResult<bool> contains_pii(const Sanitizer& s, std::string text) { return or_value_error(s.contains_pii(text)); }

PyResult<Ref> analyze_pii(const Sanitizer& s, std::string text) {
  auto analyzed = or_value_error(s.analyze_pii(text));
  if (!analyzed) return raised;
  sanitizer::PiiAnalysis& analysis = *analyzed;
  std::vector<std::string> detected;
  detected.reserve(analysis.type_counts.size());
  for (const auto& [type, hits] : analysis.type_counts) detected.push_back(type.python_name());
  return DictBuilder()
      .set("has_pii", analysis.has_pii)
      .set("total_matches", analysis.total_matches)
      .set("unique_types", analysis.unique_types)
      .set("detected_types", detected)
      .finish();
}

PyResult<std::nullptr_t> add_pattern(Sanitizer& s, std::string name, std::string pattern) {
  auto added = s.add_pattern(std::move(name), pattern);
  if (!added) return raise(PyExc_ValueError, added.error().display());
  return nullptr;
}

bool remove_pattern(Sanitizer& s, std::string pattern_name) { return s.remove_pattern(pattern_name); }
void set_enabled(Sanitizer& s, Flag enabled) { s.set_enabled(enabled.value); }

// Whether the sanitizer, as it stands, redacts a known e-mail address: a
// switched-off sanitizer, or one without detectors, reports false.
PyResult<bool> enabled(const Sanitizer& s) {
  static constexpr std::string_view kSample = "user@example.com";
  auto result = or_value_error(s.sanitize(kSample));
  if (!result) return raised;
  return result->sanitized.find(kSample) == std::string::npos;
}

const char* sanitizer_repr(const Sanitizer&) { return "Sanitizer()"; }

// ---- Redaction -------------------------------------------------------------

std::string pii_type_name(const Redaction& r) { return r.pii_type.python_name(); }

std::string redaction_repr(const Redaction& r) {
  return "Redaction(type='" + r.pii_type.python_name() + "', position=" + std::to_string(r.start_position) + ":" +
         std::to_string(r.end_position) + ")";
}

// ---- SanitizationResult ----------------------------------------------------

size_t redaction_count(const SanitizationResult& r) { return r.redactions.size(); }
bool has_redactions(const SanitizationResult& r) { return !r.redactions.empty(); }

// The result's dict lists its redactions under the lower-cased debug name of
// their kind ("creditcard", "custom(\"name\")"), unlike Redaction.to_dict.
struct DebugNamedRedactions {
  const std::vector<Redaction>& redactions;
};

PyResult<Ref> to_py(const DebugNamedRedactions& list) {
  Ref items = Ref::steal(PyList_New(static_cast<Py_ssize_t>(list.redactions.size())));
  if (!items) return raise_from_interpreter();
  for (size_t i = 0; i < list.redactions.size(); ++i) {
    const Redaction& r = list.redactions[i];
    auto entry = DictBuilder()
                     .set("pii_type", sanitizer::to_lower(r.pii_type.debug_name()))
                     .set("start_position", r.start_position)
                     .set("end_position", r.end_position)
                     .set("original_length", r.original_length)
                     .finish();
    if (!entry) return raised;
    PyList_SetItem(items.get(), static_cast<Py_ssize_t>(i), entry->release());
  }
  return items;
}

PyResult<Ref> result_to_dict(const SanitizationResult& r) {
  return DictBuilder()
      .set("sanitized", r.sanitized)
      .set("redaction_count", redaction_count(r))
      .set("has_redactions", has_redactions(r))
      .set("redactions", DebugNamedRedactions{r.redactions})
      .finish();
}

std::string result_repr(const SanitizationResult& r) {
  return "SanitizationResult(redactions=" + std::to_string(r.redactions.size()) + ")";
}

// ---- SanitizationJsonResult ------------------------------------------------

Ref json_sanitized(const SanitizationJsonResult& r) { return json_value_or_none(r.sanitized); }
size_t json_redaction_count(const SanitizationJsonResult& r) { return r.redactions.size(); }

std::string json_result_repr(const SanitizationJsonResult& r) {
  return "SanitizationJsonResult(redactions=" + std::to_string(r.redactions.size()) + ")";
}

}  // namespace

ClassSlots ClassInfo<Sanitizer>::slots() {
  static PyMethodDef methods[] = {
      {"disabled", &make_disabled, METH_STATIC | METH_NOARGS, "disabled()\n--\n\nCreate disabled sanitizer"},
      with_doc(method<"sanitize", &sanitize, "text">(), "Sanitize text"),
      with_doc(method<"sanitize_json", &sanitize_json, "data">(), "Sanitize JSON object"),
      with_doc(method<"contains_pii", &contains_pii, "text">(), "Check if text contains PII"),
      with_doc(method<"analyze_pii", &analyze_pii, "text">(), "Analyze PII in text"),
      with_doc(method<"add_pattern", &add_pattern, "name", "pattern">(), "Add custom pattern"),
      with_doc(method<"remove_pattern", &remove_pattern, "pattern_name">(), "Remove pattern"),
      with_doc(method<"set_enabled", &set_enabled, "enabled">(), "Enable or disable sanitization"),
      end_of_methods()};
  static PyGetSetDef properties[] = {property<"enabled", &enabled, "Check if sanitizer is enabled">(),
                                     end_of_properties()};
  return {.tp_new = constructor_of<Sanitizer()>,
          .repr = &representation<&sanitizer_repr>,
          .methods = methods,
          .properties = properties};
}

ClassSlots ClassInfo<Redaction>::slots() {
  static PyMethodDef methods[] = {properties_to_dict("Convert to dictionary"), end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"pii_type", &pii_type_name, "Get PII type">(),
      property<"start_position", &Redaction::start_position, "Get start position">(),
      property<"end_position", &Redaction::end_position, "Get end position">(),
      property<"original_length", &Redaction::original_length, "Get original length">(),
      end_of_properties()};
  return {.repr = &representation<&redaction_repr>, .methods = methods, .properties = properties};
}

ClassSlots ClassInfo<SanitizationResult>::slots() {
  static PyMethodDef methods[] = {with_doc(method<"to_dict", &result_to_dict>(), "Convert to dictionary"),
                                  end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"sanitized", &SanitizationResult::sanitized, "Get sanitized text">(),
      property<"redactions", &SanitizationResult::redactions, "Get redactions as list">(),
      property<"redaction_count", &redaction_count, "Get redaction count">(),
      property<"has_redactions", &has_redactions, "Check if any redactions were made">(),
      end_of_properties()};
  return {.repr = &representation<&result_repr>, .methods = methods, .properties = properties};
}

ClassSlots ClassInfo<SanitizationJsonResult>::slots() {
  static PyMethodDef methods[] = {properties_to_dict("Convert to dictionary"), end_of_methods()};
  static PyGetSetDef properties[] = {
      property<"sanitized", &json_sanitized, "Get sanitized JSON value">(),
      property<"redaction_count", &json_redaction_count, "Get number of redactions">(),
      end_of_properties()};
  return {.repr = &representation<&json_result_repr>, .methods = methods, .properties = properties};
}

}  // namespace quillmere::python
