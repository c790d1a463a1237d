#pragma once
// The kind of a detector and of everything it finds: six built-in kinds and
// custom ones named by the caller.
#include <cstddef>
#include <string>

namespace quillmere::sanitizer {

class PiiType {
 public:
  enum class Kind { Ssn, CreditCard, Email, Phone, ApiKey, IpAddress, Custom };

  constexpr PiiType(Kind kind) : kind_(kind) {}  // a built-in kind
  static PiiType custom(std::string name) { return PiiType(Kind::Custom, std::move(name)); }

  Kind kind() const { return kind_; }
  const std::string& custom_name() const { return name_; }  // empty for built-in kinds

  // "CreditCard", or Custom("name") with the name quoted and escaped.
  std::string debug_name() const;
  // "credit_card", or the custom name unchanged.
  std::string python_name() const;
  // "[REDACTED_CREDIT_CARD]", or the custom name upper-cased in the brackets.
  std::string replacement() const;

  // A custom kind named "ssn" is not the built-in Ssn, although both redact
  // to the same marker.
  bool operator==(const PiiType&) const = default;

 private:
  PiiType(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  Kind kind_;
  std::string name_;
};

struct PiiTypeHash {
  size_t operator()(const PiiType& type) const;
};

}  // namespace quillmere::sanitizer
