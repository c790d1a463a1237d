// Throughput of the SQLite backend through the core: each operation as a task
// handed to the runtime with block_on (as the buffered backend and the replay
// engine run it), and saves also in the blocking form that calls from Python
// use, on the calling thread.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "records/snapshot.hpp"
#include "runtime/runtime.hpp"
#include "storage/sqlite/backend.hpp"

namespace {

using namespace quillmere;
using storage::SqliteBackend;

runtime::Runtime& bench_runtime() {
  static std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create({}));
  return *runtime;
}

template <class T>
T run(storage::StorageTask<T> task) {
  auto outcome = bench_runtime().block_on(std::move(task));
  if (!outcome || !*outcome) std::abort();
  return std::move(**outcome);
}

// A decision of the size an application typically records: a prompt, an
// answer with its confidence, model parameters and a few tags.
records::DecisionSnapshot sample_decision(int i) {
  records::DecisionSnapshot d("classify_ticket_" + std::to_string(i % 10));
  d.with_module("support.triage");
  d.add_input(records::Input("prompt", json::Value(std::string(400, 'p')), "string"));
  records::Output answer("label", json::Value("billing"), "string");
  answer.with_confidence(0.87);
  d.add_output(std::move(answer));
  records::ModelParameters model("gpt-4o");
  model.with_provider("openai");
  model.with_parameter("temperature", json::Value(0.2));
  d.with_model_parameters(std::move(model));
  d.with_execution_time(123.5);
  d.add_tag("env", i % 2 ? "prod" : "staging");
  d.add_tag("team", "support");
  return d;
}

struct TempFile {
  TempFile() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("quill-bench-" + std::to_string(random()));
    std::filesystem::create_directories(dir);
  }
  ~TempFile() { std::filesystem::remove_all(dir); }
  std::string path() const { return (dir / "bench.db").string(); }
  std::filesystem::path dir;
};

void BM_SaveDecision(benchmark::State& state, bool on_file) {
  TempFile temp;
  SqliteBackend backend = std::move(*(on_file ? SqliteBackend::open(temp.path()) : SqliteBackend::in_memory()));
  // Each save writes a new row: the template gets a fresh id.
  auto d = sample_decision(0);
  for (auto _ : state) {
    d.metadata.snapshot_id = new_uuid_v4();
    benchmark::DoNotOptimize(run(backend.save_decision(d)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_SaveDecision, in_memory, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveDecision, file_wal, true)->UseRealTime();

void BM_SaveDecisionBlocking(benchmark::State& state, bool on_file) {
  TempFile temp;
  SqliteBackend backend = std::move(*(on_file ? SqliteBackend::open(temp.path()) : SqliteBackend::in_memory()));
  auto d = sample_decision(0);
  for (auto _ : state) {
    d.metadata.snapshot_id = new_uuid_v4();
    auto saved = backend.save_decision_blocking(d);
    if (!saved) std::abort();
    benchmark::DoNotOptimize(saved);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_SaveDecisionBlocking, in_memory, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveDecisionBlocking, file_wal, true)->UseRealTime();

// 10,000 stored decisions, queried whole and through the content filters.
class TenThousand : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    if (backend) return;
    backend = std::make_unique<SqliteBackend>(std::move(*SqliteBackend::open(temp.path())));
    for (int i = 0; i < 10'000; ++i) run(backend->save_decision(sample_decision(i)));
  }
  static inline TempFile temp;
  static inline std::unique_ptr<SqliteBackend> backend;
};

BENCHMARK_DEFINE_F(TenThousand, QueryAll)(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = run(backend->query({}));
    if (rows.size() != 10'000) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK_REGISTER_F(TenThousand, QueryAll)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(TenThousand, QueryFilteredByFunctionAndTag)(benchmark::State& state) {
  records::SnapshotQuery query;
  query.with_function_name("classify_ticket_3").with_tag("env", "prod");
  for (auto _ : state) benchmark::DoNotOptimize(run(backend->query(query)));
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK_REGISTER_F(TenThousand, QueryFilteredByFunctionAndTag)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(TenThousand, QueryNewest100)(benchmark::State& state) {
  records::SnapshotQuery query;
  query.with_limit(100);
  for (auto _ : state) benchmark::DoNotOptimize(run(backend->query(query)));
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK_REGISTER_F(TenThousand, QueryNewest100)->UseRealTime();

BENCHMARK_DEFINE_F(TenThousand, LoadDecision)(benchmark::State& state) {
  auto newest = run(backend->query(records::SnapshotQuery{}.with_limit(1)));
  const std::string id = newest.at(0).metadata.snapshot_id.to_string();
  for (auto _ : state) benchmark::DoNotOptimize(run(backend->load_decision(id)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_REGISTER_F(TenThousand, LoadDecision)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
