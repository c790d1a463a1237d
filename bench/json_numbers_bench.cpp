// Throughput of the JSON writer and reader on documents that are mostly
// floats, where the number texts dominate: scores and confidences with few
// digits, as records hold them, and full-precision doubles of any magnitude.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <random>

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

using namespace quillmere;

// 10 000 doubles: with `short_digits`, values like 0.937 or 412.5; otherwise
// random bit patterns, so every exponent and 15 to 17 digits.
json::Value float_array(bool short_digits) {
  std::mt19937_64 random(2024);
  json::Array values;
  while (values.size() < 10'000) {
    double value;
    if (short_digits) {
      value = static_cast<double>(random() % 1'000'000) / std::pow(10.0, static_cast<int>(random() % 7));
    } else {
      value = std::bit_cast<double>(random());
      if (!std::isfinite(value)) continue;
    }
    values.emplace_back(value);
  }
  return json::Value(std::move(values));
}

void BM_WriteFloats(benchmark::State& state) {
  const json::Value value = float_array(state.range(0) != 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = json::to_text(value);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteFloats)->ArgName("short")->Arg(1)->Arg(0);

void BM_ReadFloats(benchmark::State& state) {
  const std::string text = json::to_text(float_array(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(json::parse_value(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadFloats)->ArgName("short")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
