#include "sanitizer/pii_type.hpp"

#include <functional>

#include "sanitizer/case_mapping.hpp"
#include "util/debug_text.hpp"

namespace quillmere::sanitizer {
namespace {

struct BuiltinNames {
  const char* debug;
  const char* python;
  const char* replacement;
};

// Indexed by Kind, built-in kinds only.
constexpr BuiltinNames kBuiltins[] = {
    {"Ssn", "ssn", "[REDACTED_SSN]"},
    {"CreditCard", "credit_card", "[REDACTED_CREDIT_CARD]"},
    {"Email", "email", "[REDACTED_EMAIL]"},
    {"Phone", "phone", "[REDACTED_PHONE]"},
    {"ApiKey", "api_key", "[REDACTED_API_KEY]"},
    {"IpAddress", "ip_address", "[REDACTED_IP]"},
};

const BuiltinNames& builtin(PiiType::Kind kind) { return kBuiltins[static_cast<size_t>(kind)]; }

}  // namespace

std::string PiiType::debug_name() const {
  if (kind_ != Kind::Custom) return builtin(kind_).debug;
  std::string text = "Custom(";
  append_debug_quoted(text, name_);
  return text + ")";
}

std::string PiiType::python_name() const {
  return kind_ == Kind::Custom ? name_ : std::string(builtin(kind_).python);
}

std::string PiiType::replacement() const {
  if (kind_ != Kind::Custom) return builtin(kind_).replacement;
  return "[REDACTED_" + to_upper(name_) + "]";
}

size_t PiiTypeHash::operator()(const PiiType& type) const {
  size_t kind = static_cast<size_t>(type.kind());
  if (type.kind() != PiiType::Kind::Custom) return kind;
  return std::hash<std::string>{}(type.custom_name()) ^ (kind * 0x9E3779B97F4A7C15ULL);
}

}  // namespace quillmere::sanitizer
