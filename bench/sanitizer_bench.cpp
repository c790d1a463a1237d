// Sanitizer throughput: one long text, and a JSON value of many short strings
// (where per-call setup, not scanning, would dominate).
#include <benchmark/benchmark.h>

#include <string>

#include "sanitizer/sanitizer.hpp"

namespace {

using quillmere::sanitizer::Sanitizer;
namespace json = quillmere::json;

std::string prose(size_t bytes) {
  static const std::string kLines[] = {
      "The quick brown fox jumps over the lazy dog near the river bank. ",
      "Contact jane.doe@example.com or call 555-123-4567 for details. ",
      "Der schnelle braune Fuchs springt über den faulen Hund. ",
      "Server 10.1.2.3 answered with token sk-abcdefghijklmnopqrstu today. ",
  };
  std::string text;
  for (size_t i = 0; text.size() < bytes; ++i) text += kLines[i % 4];
  return text;
}

void BM_SanitizeText(benchmark::State& state) {
  Sanitizer sanitizer;
  std::string text = prose(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(sanitizer.sanitize(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SanitizeText)->Arg(1 << 10)->Arg(1 << 20);

void BM_ContainsPiiClean(benchmark::State& state) {
  Sanitizer sanitizer;
  std::string text(static_cast<size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(sanitizer.contains_pii(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ContainsPiiClean)->Arg(1 << 20);

void BM_SanitizeJsonManyStrings(benchmark::State& state) {
  Sanitizer sanitizer;
  json::Array items;
  for (int i = 0; i < 1000; ++i) {
    json::Object record;
    record.emplace("name", json::Value("user " + std::to_string(i)));
    record.emplace("email", json::Value("user" + std::to_string(i) + "@example.com"));
    items.emplace_back(std::move(record));
  }
  json::Value value(std::move(items));
  for (auto _ : state) benchmark::DoNotOptimize(sanitizer.sanitize_json(value));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2000));
}
BENCHMARK(BM_SanitizeJsonManyStrings);

}  // namespace
void BM_Construct(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Sanitizer());
}
BENCHMARK(BM_Construct);

BENCHMARK_MAIN();
