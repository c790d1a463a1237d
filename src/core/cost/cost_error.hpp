#pragma once
// Why an estimate was refused.
#include <string>

namespace quillmere::cost {

struct CostError {
  enum class Kind { UnknownModel, InvalidTokenCount };
  Kind kind;
  std::string model_name;  // UnknownModel only: the name as asked for

  static CostError unknown_model(std::string name) { return {Kind::UnknownModel, std::move(name)}; }
  static CostError invalid_token_count() { return {Kind::InvalidTokenCount, {}}; }

  std::string display() const;
  bool operator==(const CostError&) const = default;
};

}  // namespace quillmere::cost
