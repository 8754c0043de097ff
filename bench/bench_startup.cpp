// Headless start-up: from nothing to the end of the first frame, for the first
// scene and for the match (which builds the splash and the menu before it).
#include "app/Game.h"
#include <benchmark/benchmark.h>

static void StartUp(benchmark::State& state, const char* scene) {
    for (auto _ : state) {
        Options opt;
        opt.headless = true;
        opt.prefsPath = ":memory:";
        opt.scene = scene;
        Game game;
        std::string error;
        if (!CreateGame(opt, game, error)) { state.SkipWithError(error.c_str()); return; }
        game.world->log().SetMuted(true);
        if (!StartGame(opt, game, error)) { state.SkipWithError(error.c_str()); return; }
        game.world->Frame(1.0f / 60);
        benchmark::DoNotOptimize(game.world->time().frameCount);
    }
}

static void BM_HeadlessStartToFirstFrame_Splash(benchmark::State& s) { StartUp(s, "Splash"); }
static void BM_HeadlessStartToFirstFrame_Match(benchmark::State& s) { StartUp(s, "2.ShootWall"); }
BENCHMARK(BM_HeadlessStartToFirstFrame_Splash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessStartToFirstFrame_Match)->Unit(benchmark::kMillisecond);
