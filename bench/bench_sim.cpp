// The balancing simulator's speed: computer kicks per CPU-second on one thread, and
// the throughput on every core, measured side by side in the same iteration (same
// seed): every thread plays as many kicks as the one thread did, so each builds its
// world once and waits for the others once, and their ratio compares like with like.
#include "tools/sim/Simulator.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <thread>

namespace {

// One 16-kick item of every keeper level, shooting level and wall setting.
constexpr int64_t kKicks = sim::kCells * sim::kKicksPerItem;

void BM_SimKicks(benchmark::State& state) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    double single = 0, throughput = 0, multiCpu = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        sim::RunConfig one;
        one.kicks = kKicks;
        one.seed = seed;
        one.threads = 1;
        const sim::RunResult a = sim::Run(one);
        sim::RunConfig many = one;
        many.threads = cores;
        many.kicks = int64_t(cores) * kKicks;  // each thread as many as the one thread
        const sim::RunResult b = sim::Run(many);
        single = double(a.kicks()) / a.cpuSeconds;
        throughput = double(b.kicks()) / b.wallSeconds;
        multiCpu = double(b.kicks()) / b.cpuSeconds;
        ++seed;
    }
    state.counters["kicks_per_cpu_s_1_thread"] = single;
    state.counters["kicks_per_s_all_cores"] = throughput;
    state.counters["kicks_per_cpu_s_all_cores"] = multiCpu;
    state.counters["ratio_all_cores_to_1"] = single > 0 ? throughput / single : 0;
    state.counters["threads"] = cores;
}
BENCHMARK(BM_SimKicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
