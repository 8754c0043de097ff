// Core costs: one frame with many per-frame components, and one saved-progress write.
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {
struct Spinner : eng::Component {
    float angle = 0;
    void OnFrame() override { angle += eng::Time::deltaTime(); }
};
struct Idle : eng::Component {}; // no steps: must cost nothing per frame
} // namespace

static void BM_FrameWithComponents(benchmark::State& state) {
    eng::World world;
    const int n = int(state.range(0));
    // With the registered argument of 1000 this makes 2000 objects with one component each, half
    // of them with a per-frame step.
    for (int i = 0; i < n; ++i) world.CreateObject("o")->AddComponent<Spinner>();
    for (int i = 0; i < n; ++i) world.CreateObject("idle")->AddComponent<Idle>();
    eng::Time::SetTimeScale(0); // the frame alone, no physics steps
    // One frame runs before the timed loop, so any one-off work of the first frame stays out of
    // the figure.
    world.Frame(1.0f / 60);
    for (auto _ : state) world.Frame(1.0f / 60);
    state.SetLabel(std::to_string(n) + " per-frame components + " + std::to_string(n) + " idle");
}
BENCHMARK(BM_FrameWithComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_PrefWrite(benchmark::State& state) {
    eng::World world;
    world.log().SetMuted(true);
    // The process id in the name keeps benchmark processes running at once from writing to the
    // same database.
    const auto path = std::filesystem::temp_directory_path() / ("fk-bench-prefs-" + std::to_string(getpid()) + ".sqlite3");
    {
        eng::PrefStore store(path.string());
        int v = 0;
        // The value changes on every pass, so no write repeats the one before it.
        for (auto _ : state) store.SetInt("Coins", ++v);
    }
    // The store's scope has ended by here, so it is destroyed before its files are removed; SQLite
    // keeps the -wal and -shm files beside a database in WAL mode.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + s);
    state.SetLabel("WAL, synchronous FULL, one transaction per write");
}
BENCHMARK(BM_PrefWrite)->Unit(benchmark::kMicrosecond);

// This defines main(), so a program that links this file must not bring another.
BENCHMARK_MAIN();
