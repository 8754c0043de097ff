// The ad SDK's main-thread executor: what one queued closure costs, queued on
// the main thread or from the network's thread, and what an idle frame costs.
#include "engine/adsdk/AdNetwork.h"
#include "engine/core/World.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <thread>

using namespace eng::adsdk;

// Queue a batch of closures and drain it, on one thread.
static void BM_AdExecutorPerClosure(benchmark::State& state) {
    MainThreadExecutor exec;
    const int64_t batch = state.range(0);
    int64_t ran = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) exec.ExecuteInUpdate([&ran] { ++ran; });
        exec.Drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_AdExecutorPerClosure)->Arg(1)->Arg(16)->Arg(256);

// A closure the size of an ad handler's (handle, executor, tier, serial).
static void BM_AdExecutorHandlerSizedClosure(benchmark::State& state) {
    MainThreadExecutor exec;
    auto keep = std::make_shared<int>(0);
    uint64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            exec.ExecuteInUpdate([keep, &sum, a = uint64_t(i), b = uint64_t(7), c = uint64_t(9)] { sum += a + b + c; });
        exec.Drain();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_AdExecutorHandlerSizedClosure);

// Closures queued by another thread while the main thread drains.
static void BM_AdExecutorCrossThread(benchmark::State& state) {
    MainThreadExecutor exec;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> queued{0};
    std::thread producer([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            exec.ExecuteInUpdate([] {});
            queued.fetch_add(1, std::memory_order_relaxed);
        }
    });
    int64_t drained = 0;
    for (auto _ : state) drained += int64_t(exec.Drain());
    stop = true;
    producer.join();
    drained += int64_t(exec.Drain());
    state.SetItemsProcessed(drained);
}
BENCHMARK(BM_AdExecutorCrossThread)->UseRealTime();

// One frame of the network's hook with nothing due: no hand-off, no allocation.
static void BM_AdNetworkIdleFrame(benchmark::State& state) {
    eng::World world;
    world.log().SetMuted(true);
    AdNetwork& net = AdNetwork::Install(world);
    for (auto _ : state) net.RunFrame();
}
BENCHMARK(BM_AdNetworkIdleFrame);

// One request answered: schedule, hand the worker the frame's time, raise, queue, drain.
static void BM_AdRequestRoundTrip(benchmark::State& state) {
    eng::World world;
    world.log().SetMuted(true);
    AdNetworkConfig cfg;
    cfg.defaults.latencyMin = cfg.defaults.latencyMax = 0;
    AdNetwork& net = AdNetwork::Install(world, cfg);
    InterstitialAd ad("bench");
    auto exec = net.executorHandle();
    int64_t loaded = 0;
    ad.OnAdLoaded.Add([exec, &loaded] { exec->ExecuteInUpdate([&loaded] { ++loaded; }); });
    for (auto _ : state) {
        ad.LoadAd();
        net.RunFrame();
    }
    benchmark::DoNotOptimize(loaded);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdRequestRoundTrip)->UseRealTime();
