#include "cost/cost_error.hpp"

namespace quillmere::cost {

std::string CostError::display() const {
  switch (kind) {
    case Kind::UnknownModel: return "Unknown model: " + model_name;
    case Kind::InvalidTokenCount: return "Invalid token count";
  }
  return {};
}

}  // namespace quillmere::cost
