// Windowed frame cost.  Run under Xvfb for the desktop figure
// (xvfb-run -a -s "-screen 0 1080x1920x24" freekick-bench --benchmark_filter=Window);
// without a display SDL's offscreen driver is used.
//
// BM_WindowMinimalLoop: an SDL2 + GL 3.3 + ImGui loop with one line of text, in
// process, at 540x960: the floor any windowed frame pays.
// BM_WindowGame: the game itself (the match scene when this build has it, else the
// menu), windowed at 540x960, run as a player would start it; it reports its
// median frame time (without the frame cap's sleep), the time from process start
// to the first presented frame, and its peak resident memory, beside the
// minimal loop's median from the same run.
#include "engine/core/World.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/ui/Build.h"
#include "engine/ui/ImGuiDrawer.h"
#include "engine/window/Window.h"
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double g_minimalMedianMs = 0;

void UseOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void BM_WindowMinimalLoop(benchmark::State& state) {
    UseOffscreenWithoutDisplay();
    eng::WorldConfig cfg;
    cfg.headless = false;
    std::string error;
    auto win = eng::Window::Open("bench", 540, 960, error);
    // The world goes before the window: its systems let go of GL while the context exists.
    auto world = std::make_unique<eng::World>(cfg);
    eng::World& w = *world;
    if (!win) { state.SkipWithError(("no window: " + error).c_str()); return; }
    auto gl = std::make_unique<eng::gl::GLRenderer>();
    auto ui = std::make_unique<eng::ui::ImGuiDrawer>();
    if (!gl->Init(error) || !ui->Init(error)) { state.SkipWithError(error.c_str()); return; }
    auto* glp = w.AddSystem(std::move(gl));
    w.AddSystem(std::move(ui));
    eng::SceneObject* canvas = eng::ui::MakeCanvas(w, "Canvas", {1080, 1920});
    eng::ui::MakeText(canvas, "Label", "minimal loop", eng::ui::Box{{0.5f, 0.5f}, {0, 0}, {800, 100}}, 60);
    std::vector<double> times;
    for (auto _ : state) {
        const double t0 = eng::Window::Now();
        win->Pump(nullptr);
        w.Frame(1 / 60.f);
        glp->PresentToWindow(win->width(), win->height());
        win->Swap();
        times.push_back(eng::Window::Now() - t0);
    }
    std::sort(times.begin(), times.end());
    g_minimalMedianMs = times[times.size() / 2] * 1e3;
    state.counters["median_ms"] = g_minimalMedianMs;
    state.SetLabel(win->driver());
    world.reset();
}
BENCHMARK(BM_WindowMinimalLoop)->Iterations(300)->Unit(benchmark::kMillisecond);

std::string GameBinary() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = 0;
    return (std::filesystem::path(self).parent_path().parent_path() / "app" / "freekick").string();
}

void BM_WindowGame(benchmark::State& state) {
    UseOffscreenWithoutDisplay();
    const std::string bin = GameBinary();
    const std::string prefs = (std::filesystem::temp_directory_path() / "freekick-bench-prefs.sqlite3").string();
    std::string scene = "2.ShootWall";
    for (auto _ : state) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::remove(prefs.c_str());
            const std::string cmd = "FREEKICK_FRAME_STATS=1 ALSOFT_DRIVERS=null " + bin + " --scene " + scene +
                                    " --frames 400 --fps 1000 --prefs " + prefs + " 2>&1";
            FILE* p = popen(cmd.c_str(), "r");
            if (!p) { state.SkipWithError("cannot start the game"); return; }
            std::string out;
            char buf[4096];
            while (fgets(buf, sizeof buf, p)) out += buf;
            const int status = pclose(p);
            if (attempt == 0 && out.find("unknown scene") != std::string::npos) { scene = "MainMenu"; continue; }
            const size_t at = out.find("FRAMESTATS ");
            if (status != 0 || at == std::string::npos) { state.SkipWithError("the game gave no frame figures"); return; }
            char driver[64] = {};
            size_t frames = 0;
            double median = 0, p95 = 0, first = 0, rss = 0;
            std::sscanf(out.c_str() + at, "FRAMESTATS driver=%63s frames=%zu median_ms=%lf p95_ms=%lf first_frame_ms=%lf peak_rss_mb=%lf",
                        driver, &frames, &median, &p95, &first, &rss);
            state.counters["median_ms"] = median;
            state.counters["p95_ms"] = p95;
            state.counters["vs_minimal"] = g_minimalMedianMs > 0 ? median / g_minimalMedianMs : 0;
            state.counters["first_frame_ms"] = first;
            state.counters["peak_rss_mb"] = rss;
            state.SetLabel(scene + " " + driver);
            break;
        }
    }
}
BENCHMARK(BM_WindowGame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
