// Drift calculation: the edit distance alone by text length (one word and
// multi-word patterns, ASCII and non-ASCII), and a whole calculation over a
// set of similar outputs.
//
// The anchor is what a user would reach for instead, python-Levenshtein's
// distance() on the same random texts: measured on this project's machines it
// takes about 8 us at 60 characters, 80 us at 200 and 2 ms at 1000 per pair
// (Debian's build), against well under a tenth of that here.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "drift/code_points.hpp"
#include "drift/drift_calculator.hpp"
#include "drift/levenshtein.hpp"

namespace {

using namespace quillmere::drift;

std::u32string random_text(std::mt19937& random, std::u32string_view alphabet, std::size_t length) {
  std::u32string text(length, U' ');
  for (char32_t& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

void distance(benchmark::State& state, std::u32string_view alphabet) {
  std::mt19937 random(7);
  const auto length = static_cast<std::size_t>(state.range(0));
  const std::u32string a = random_text(random, alphabet, length);
  const std::u32string b = random_text(random, alphabet, length);
  for (auto _ : state) benchmark::DoNotOptimize(levenshtein_distance(a, b));
  state.SetItemsProcessed(state.iterations());
}

void BM_DistanceAscii(benchmark::State& state) { distance(state, U"abcdefghij"); }
void BM_DistanceNonAscii(benchmark::State& state) { distance(state, U"aé日😀bcdxyz"); }
BENCHMARK(BM_DistanceAscii)->Arg(10)->Arg(60)->Arg(200)->Arg(1000)->Arg(3000);
BENCHMARK(BM_DistanceNonAscii)->Arg(60)->Arg(200)->Arg(3000);

// Twenty answers to one prompt that differ in a few words each.
void BM_CalculateDrift(benchmark::State& state) {
  std::mt19937 random(11);
  const std::string base =
      "The capital of France is Paris, which lies on the Seine and has been the seat of government for centuries.";
  const char* words[] = {" indeed", " Paris", " river", " old", " city"};
  std::vector<std::string> outputs;
  for (int i = 0; i < state.range(0); ++i) {
    std::string output = base;
    for (int edit = 0; edit < 3; ++edit) output.insert(random() % output.size(), words[random() % 5]);
    outputs.push_back(output);
  }
  const DriftCalculator calculator;
  for (auto _ : state) benchmark::DoNotOptimize(calculator.calculate_drift(outputs));
  state.SetItemsProcessed(state.iterations() * state.range(0) * (state.range(0) - 1) / 2);
}
BENCHMARK(BM_CalculateDrift)->Arg(5)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
