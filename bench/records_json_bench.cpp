// Throughput of the records' JSON writer and reader on a corpus of realistic
// decisions, and the cost of one builder call (JSON text + SHA-256).
//
// With QUILL_RECORDS_CORPUS set to a file name, the corpus is read from that
// file (one decision's JSON per line) or, when the file does not exist yet,
// written to it first; records_json.py uses this to time Python's json module
// on the very same documents.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "records/checksum.hpp"
#include "records/json_form.hpp"
#include "records_corpus.hpp"

namespace {

using namespace quillmere;

std::vector<std::string> load_or_make_corpus() {
  const char* path = std::getenv("QUILL_RECORDS_CORPUS");
  std::vector<std::string> texts;
  if (path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) texts.push_back(line);
    }
    if (!texts.empty()) return texts;
  }
  for (const auto& d : bench::CorpusMaker(2024).decisions(200)) texts.push_back(records::to_json(d));
  if (path) {
    std::ofstream out(path);
    for (const auto& t : texts) out << t << '\n';
  }
  return texts;
}

const std::vector<std::string>& corpus_texts() {
  static const std::vector<std::string> texts = load_or_make_corpus();
  return texts;
}

const std::vector<records::DecisionSnapshot>& corpus_records() {
  static const std::vector<records::DecisionSnapshot> records = [] {
    std::vector<records::DecisionSnapshot> out;
    for (const auto& t : corpus_texts()) out.push_back(*records::decision_from_json(t));
    return out;
  }();
  return records;
}

int64_t corpus_bytes() {
  int64_t total = 0;
  for (const auto& t : corpus_texts()) total += static_cast<int64_t>(t.size());
  return total;
}

void BM_WriteDecisions(benchmark::State& state) {
  const auto& records = corpus_records();
  for (auto _ : state) {
    for (const auto& d : records) benchmark::DoNotOptimize(records::to_json(d));
  }
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
}
BENCHMARK(BM_WriteDecisions);

void BM_ReadDecisions(benchmark::State& state) {
  const auto& texts = corpus_texts();
  for (auto _ : state) {
    for (const auto& t : texts) benchmark::DoNotOptimize(records::decision_from_json(t));
  }
  state.SetBytesProcessed(state.iterations() * corpus_bytes());
}
BENCHMARK(BM_ReadDecisions);

// A decision of about 2 KB, as the Python builder benchmark uses.
records::DecisionSnapshot two_kilobyte_decision() {
  records::DecisionSnapshot d = bench::CorpusMaker(7).decision(8);
  d.agent->tool_calls.erase(d.agent->tool_calls.begin() + 1, d.agent->tool_calls.end());
  d.update_checksum();
  return d;
}

void BM_AddTag2KB(benchmark::State& state) {
  records::DecisionSnapshot d = two_kilobyte_decision();
  state.counters["json_bytes"] = static_cast<double>(records::to_json(d).size());
  for (auto _ : state) {
    d.add_tag("reviewed", "yes");
    benchmark::DoNotOptimize(d.metadata.checksum);
  }
}
BENCHMARK(BM_AddTag2KB);

void BM_Fingerprint2KB(benchmark::State& state) {
  records::DecisionSnapshot d = two_kilobyte_decision();
  for (auto _ : state) benchmark::DoNotOptimize(d.fingerprint());
}
BENCHMARK(BM_Fingerprint2KB);

}  // namespace

BENCHMARK_MAIN();
