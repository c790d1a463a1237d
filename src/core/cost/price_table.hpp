#pragma once
// The built-in prices that every calculator starts from.
#include <span>

#include "cost/model_pricing.hpp"

namespace quillmere::cost {

std::span<const ModelPricing> builtin_price_table();

}  // namespace quillmere::cost
