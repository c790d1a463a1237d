#include "cost/price_table.hpp"

namespace quillmere::cost {

std::span<const ModelPricing> builtin_price_table() {
  // gpt-3.5-turbo's window really is 16385 tokens, one more than 16K.
  static const ModelPricing rows[] = {
      {"gpt-4", "openai", 0.03, 0.06, 8192, 4096},
      {"gpt-4-turbo", "openai", 0.01, 0.03, 128000, 4096},
      {"gpt-3.5-turbo", "openai", 0.0005, 0.0015, 16385, 4096},
      {"gpt-4o", "openai", 0.005, 0.015, 128000, 4096},
      {"gpt-4o-mini", "openai", 0.00015, 0.0006, 128000, 16384},
      {"claude-3-opus", "anthropic", 0.015, 0.075, 200000, 4096},
      {"claude-3-sonnet", "anthropic", 0.003, 0.015, 200000, 4096},
      {"claude-3-haiku", "anthropic", 0.00025, 0.00125, 200000, 4096},
      {"claude-3-5-sonnet", "anthropic", 0.003, 0.015, 200000, 8192},
      {"gemini-pro", "google", 0.0005, 0.0015, 30720, 2048},
      {"gemini-ultra", "google", 0.0125, 0.0375, 30720, 2048},
  };
  return rows;
}

}  // namespace quillmere::cost
