// The windowed front: an SDL window with a GL 3.3 core context, the 3D
// renderer and the UI drawing, sound on the device, the mouse as the finger.
// It runs the same world frame as the headless front, with real frame times,
// capped at --fps (60 by default) so an idle menu does not spin a core.
#include "app/Game.h"
#include "match/DevTools.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assert.h"
#include "engine/core/FrameProfileSeries.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/ui/ImGuiDrawer.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

namespace {

// Taken when the program is loaded: the start of "time to first frame".
const auto g_processStart = std::chrono::steady_clock::now();

double SinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_processStart).count();
}

// Esc does what the visible back or pause control does, pressed as a finger would.
void PressEscape(eng::World& w) {
    auto* ui = w.system<eng::ui::UISystem>();
    auto* in = w.system<eng::InputSystem>();
    if (!FK_ASSERT(ui && in, "the front installs the input and UI systems before the first frame")) return;
    for (const char* name : {"Back", "PauseGame", "ResumeGame"}) {
        eng::Vec2 at;
        std::string why;
        if (ui->ClickPoint(name, at, why)) {
            in->Push({eng::PointerAction::Down, at});
            in->Push({eng::PointerAction::Up, at});
            return;
        }
    }
}

// F1 shows or hides the testers' tools of the match.
void PressTuningSwitch(eng::World&) { DevTools::Toggle(); }

// Per-frame cost without the cap's sleep, printed at exit when FREEKICK_FRAME_STATS is set
// (a second FRAMESTATS line gives the median of each phase of the frame's profile);
// with FREEKICK_FRAME_LOG=FILE every frame's figures go to FILE (the window benchmark reads it).
struct FrameStats {
    std::vector<double> work;
    struct Row { double gameTime, workMs; int drawn; };
    std::vector<Row> rows;
    double firstFrame = 0;
    int64_t firstPresentNs = 0; // steady clock at the end of the first swap
    void Write(const char* file, const Options& opt) const {
        std::string text = fmt::format("first_present_ns {}\n", (long long)firstPresentNs), why;
        for (const Row& r : rows) text += fmt::format("{:.6f} {:.4f} {}\n", r.gameTime, r.workMs, r.drawn);
        if (!OutputGuardFor(opt).Check(file, eng::OutputGuard::Kind::File, why) || !eng::ReplaceFile(file, text, why))
            std::fprintf(stderr, "freekick: FREEKICK_FRAME_LOG: %s\n", why.c_str());
    }
    int drawCalls = 0, widgets = 0, skipped = 0;
    eng::FrameProfileSeries profile;
    // The renderer's passes summed over the frames drawn: CPU ms and draws.
    struct PassSum { const char* name; double cpuMs; long draws; double gpuMs; int gpuFrames; };
    std::vector<PassSum> passes;
    int drawnFrames = 0;
    void AddPasses(const eng::FrameProfile& p) {
        ++drawnFrames;
        for (int i = 0; i < p.passCount; ++i) {
            auto it = std::find_if(passes.begin(), passes.end(), [&](const PassSum& s) { return !std::strcmp(s.name, p.passes[i].name); });
            if (it == passes.end()) it = passes.insert(passes.end(), PassSum{p.passes[i].name, 0, 0, 0, 0});
            it->cpuMs += p.passes[i].cpuMs;
            it->draws += p.passes[i].draws;
            if (p.passes[i].gpuMs >= 0) { it->gpuMs += p.passes[i].gpuMs; ++it->gpuFrames; }
        }
    }
    void Print(const std::string& driver) const {
        if (work.empty()) return;
        std::vector<double> s = work;
        std::sort(s.begin(), s.end());
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::fprintf(stderr, "FRAMESTATS driver=%s frames=%zu median_ms=%.3f p95_ms=%.3f first_frame_ms=%.1f peak_rss_mb=%.1f"
                     " draw_calls=%d widgets=%d skipped_frames=%d\n",
                     driver.c_str(), s.size(), s[s.size() / 2] * 1e3, s[s.size() * 95 / 100] * 1e3, firstFrame * 1e3,
                     double(ru.ru_maxrss) / 1024.0, drawCalls, widgets, skipped);
        std::fprintf(stderr, "FRAMESTATS profile_median_ms frames=%zu %s\n", profile.frames(), profile.Format().c_str());
        if (!drawnFrames) return;
        std::fprintf(stderr, "FRAMESTATS passes (per frame drawn, CPU ms / draws / GPU ms where timed):");
        for (const PassSum& s : passes) {
            std::fprintf(stderr, " %s=%.3f/%.1f", s.name, s.cpuMs / drawnFrames, double(s.draws) / drawnFrames);
            if (s.gpuFrames) std::fprintf(stderr, "/%.3f", s.gpuMs / s.gpuFrames);
        }
        std::fprintf(stderr, "\n");
    }
};

} // namespace

bool HasWindowFront() { return true; }

bool WindowAvailable(std::string& why, bool tryContext) { return eng::Window::Available(why, tryContext); }

bool RunWindowed(const Options& opt, Game& game) {
    eng::World& w = *game.world;
    std::string error;
    // The sound device opens on a thread of its own while the window and GL start.
    struct Opened { std::unique_ptr<eng::AudioBackend> device; std::string error; };
    auto audio = std::async(std::launch::async, [] {
        Opened o;
        o.device = eng::MakeOpenALBackend(&o.error);
        return o;
    });
    // The UI font is rasterised on another thread while the window and GL start (nothing
    // uses ImGui until the drawer below is made).
    auto fonts = std::async(std::launch::async, [] { return eng::ui::ImGuiDrawer::PrepareFonts(); });
    // Multisampling only when asked (FREEKICK_MSAA=4): on a software rasteriser (llvmpipe)
    // it doubles the frame; the soft edges and fringes the renderer draws are its
    // anti-aliasing there.  A GPU's window can take it at little cost.
    const char* msaa = std::getenv("FREEKICK_MSAA");
    auto window = eng::Window::Open("Free Kick", eng::Screen::width(), eng::Screen::height(), error,
                                    msaa ? std::clamp(std::atoi(msaa), 0, 16) : 0);
    if (!window) {
        eng::Logf("Window: {}", error);
        return false;
    }
    auto renderer = std::make_unique<eng::gl::GLRenderer>();
    if (!renderer->Init(error)) {
        eng::Logf("Renderer: {}", error);
        return false;
    }
    auto drawer = std::make_unique<eng::ui::ImGuiDrawer>();
    if (!drawer->Init(error, fonts.get())) {
        eng::Logf("UI drawing: {}", error);
        return false;
    }
    eng::gl::GLRenderer* gl = w.AddSystem(std::move(renderer));
    gl->SetWindowKeepsFrame(window->CanPresentParts());
    gl->SetWindowDepthStencil(window->hasDepthStencil());
    gl->SetWindowMultisampled(window->samples() > 1);
    if (const char* aa = std::getenv("FREEKICK_AA"); aa && std::string(aa) == "0") gl->SetSilhouetteFringes(false);
    eng::ui::ImGuiDrawer* ui = w.AddSystem(std::move(drawer));
    Opened sound = audio.get();
    eng::AudioSystem::InstallWithDevice(w, std::move(sound.device), sound.error);
    w.platform().headless = false;
    w.platform().urlOpener = [](const std::string& url) { eng::Window::OpenURL(url); };

    const char* frameLog = std::getenv("FREEKICK_FRAME_LOG");
    const bool wantStats = std::getenv("FREEKICK_FRAME_STATS") != nullptr || frameLog;
    FrameStats stats;
    gl->SetGpuTiming(std::getenv("FREEKICK_FRAME_STATS") != nullptr); // not for the bench's frame log: it reads GL
    std::vector<bool> shot(opt.screenshots.size(), false);
    const double cap = opt.fps > 0 ? 1.0 / opt.fps : 0;
    double last = eng::Window::Now();
    float dt = opt.fps > 0 ? 1.0f / float(opt.fps) : 1.0f / 60.f;
    bool paused = false;
    int shownW = 0, shownH = 0, drawAnyway = 0;
    bool swapDue = false; // the last frame is drawn and handed to the GL, not yet shown
    bool shownOnce = false;

    for (;;) {
        const double frameStart = eng::Window::Now();
        eng::WindowEvents ev = window->Pump(w.system<eng::InputSystem>(), eng::Screen::width(), eng::Screen::height());
        if (ev.quit) break;
        if (ev.escape) PressEscape(w);
        if (ev.exposed) drawAnyway = std::max(drawAnyway, 1); // shown again whole
        if (ev.tuningKey) PressTuningSwitch(w);
        if (ev.appPause > 0 && !paused) { // backgrounded: what is pending is saved now
            paused = true;
            w.SendAppPause(true);
            eng::Prefs::Flush();
        }
        if (ev.appPause < 0 && paused) { paused = false; w.SendAppPause(false); }
        window->Resize(eng::Screen::width(), eng::Screen::height()); // follows the scene's orientation
        gl->SetDrawableSize(window->bufferWidth(), window->bufferHeight());
        // The GL driver may take the window's new size only at a swap after a resize: the
        // next few frames are drawn and swapped whatever they show.
        if (window->width() != shownW || window->height() != shownH) {
            shownW = window->width();
            shownH = window->height();
            drawAnyway = 3;
        }
        // A frame that looks as the last one is not drawn again, unless a screenshot wants it.
        bool screenshotDue = false;
        for (size_t i = 0; i < opt.screenshots.size(); ++i)
            screenshotDue = screenshotDue || (!shot[i] && w.time().unscaledTime + dt + 1e-6 >= opt.screenshots[i].time);
        gl->SetSkipUnchanged(!screenshotDue && drawAnyway == 0);
        if (drawAnyway > 0) --drawAnyway;

        // Frames back to back (no time left to wait for the cap): the last frame, handed to
        // the GL at its end, is shown only now, after this frame's step, so that the step
        // runs while a GL that draws on threads of its own is still drawing that frame.
        w.Step(dt);
        if (swapDue) {
            const double at = eng::Window::Now();
            window->Swap();
            w.profile().AddPass("present", (eng::Window::Now() - at) * 1e3);
            swapDue = false;
        }
        w.Draw();

        for (size_t i = 0; i < opt.screenshots.size(); ++i) {
            if (shot[i] || w.time().unscaledTime + 1e-6 < opt.screenshots[i].time) continue;
            shot[i] = true;
            if (eng::gl::SaveScreenshot(opt.screenshots[i].file, eng::Screen::width(), eng::Screen::height(), error))
                eng::Logf("screenshot written: {}", opt.screenshots[i].file);
            else
                eng::Logf("screenshot failed: {}", error);
        }
        const double presentAt = eng::Window::Now();
        if (gl->frameDrawn()) {
            gl->PresentToWindow(window->bufferWidth(), window->bufferHeight());
            if (!gl->presentParts().empty()) {
                window->PresentParts(gl->presentParts());
            } else if (!shownOnce || (cap > 0 && eng::Window::Now() - frameStart < cap)) {
                window->Swap(); // the first frame, or time to spare: shown at once
            } else {
                window->Flush();
                swapDue = true;
            }
            shownOnce = true;
        }
        const double done = eng::Window::Now();
        // Handing the frame to the window (copy, swap or flush) is the front's own pass.
        w.profile().AddPass("present", (done - presentAt) * 1e3);
        if (stats.work.empty() && !stats.firstPresentNs) {
            stats.firstFrame = SinceStart();
            stats.firstPresentNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch()).count();
        }
        if (wantStats) {
            stats.work.push_back(done - frameStart);
            if (frameLog) stats.rows.push_back({double(w.time().unscaledTime), (done - frameStart) * 1e3, gl->frameDrawn()});
            stats.drawCalls = gl->stats().drawCalls;
            stats.skipped += gl->frameDrawn() ? 0 : 1;
            if (gl->frameDrawn()) stats.AddPasses(w.profile());
            stats.widgets = ui->drawnWidgets();
            stats.profile.Add(w.profile());
        }

        if (w.platform().quitRequested) break;
        if (opt.frames && int64_t(w.time().frameCount) >= *opt.frames) break;
        if (opt.seconds && w.time().unscaledTime + 1e-6 >= *opt.seconds) break;

        // Frame cap, then the real time this frame took becomes the next frame's step.
        if (cap > 0) eng::Window::SleepSeconds(cap - (eng::Window::Now() - frameStart));
        const double now = eng::Window::Now();
        // A scripted session steps the fixed frame time, as headless, so it plays the same
        // way on a busy machine; otherwise the real time this frame took.
        if (opt.inputPath.empty()) dt = float(now - last);
        last = now;
    }
    if (swapDue) window->Swap();
    w.SendAppQuit();
    for (size_t i = 0; i < opt.screenshots.size(); ++i)
        if (!shot[i])
            eng::Logf("screenshot not taken: {} (at {} s) came after the run's end at {:.3f} s", opt.screenshots[i].file,
                      opt.screenshots[i].time, w.time().unscaledTime);
    if (wantStats) stats.Print(window->driver());
    if (frameLog) stats.Write(frameLog, opt);
    return true;
}
