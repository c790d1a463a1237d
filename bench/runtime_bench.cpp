// The cost of the runtime's hand-offs that every bridged storage call pays:
// a foreign thread waiting on a task, and a task waiting on the blocking pool.
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"

namespace {

using namespace quillmere;

runtime::Runtime& bench_runtime() {
  static std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create({}));
  return *runtime;
}

runtime::Task<int> answer() { co_return 42; }

runtime::Task<int> answer_from_pool() {
  auto job = [] { return 42; };
  auto outcome = co_await runtime::run_blocking(std::move(job));
  co_return outcome.value_or(0);
}

void BM_BlockOnTrivialTask(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bench_runtime().block_on(answer()));
}
BENCHMARK(BM_BlockOnTrivialTask)->UseRealTime();

void BM_BlockOnRunBlocking(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bench_runtime().block_on(answer_from_pool()));
}
BENCHMARK(BM_BlockOnRunBlocking)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
