// The front in a browser page: the same world frame as the desktop window, driven
// by the browser's frame callback (requestAnimationFrame) instead of a loop, so
// the page never blocks.  The game, its window and its systems live on the heap
// for as long as the page does; main() returns once the first frame is scheduled.
#include "app/Game.h"
#include "ads/AdsSetup.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ImGuiDrawer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widget.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"
#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

namespace {

struct WebGame {
    // The clips started lately, newest last (the browser test finds them playing).  Before
    // the game: the world's audio tells it of clips until the world is gone.
    std::vector<std::string> started;
    Options opt;
    Game game;
    std::unique_ptr<eng::Window> window;
    eng::gl::GLRenderer* gl = nullptr;
    double last = 0;
    bool paused = false;
    bool firstFrameReported = false;
    bool measure = false; // the bench page asks for per-frame times
};

std::unique_ptr<WebGame> g_web;

// A control pressed as a finger would (Esc on a desktop browser's keyboard).
void Press(eng::World& w, std::initializer_list<const char*> names) {
    auto* ui = w.system<eng::ui::UISystem>();
    auto* in = w.system<eng::InputSystem>();
    if (!ui || !in) return;
    for (const char* name : names) {
        eng::Vec2 at;
        std::string why;
        if (ui->ClickPoint(name, at, why)) {
            in->Push({eng::PointerAction::Down, at});
            in->Push({eng::PointerAction::Up, at});
            return;
        }
    }
}

void Stop() {
    emscripten_cancel_main_loop();
    if (!g_web) return;
    g_web->game.world->SendAppQuit();
    EM_ASM({ if (Module.fkStopped) Module.fkStopped(); });
    // Dropped after this callback returns: nothing of the world is touched again.
    emscripten_async_call([](void*) { g_web.reset(); }, nullptr, 0);
}

void Tick() {
    if (!g_web) return;
    WebGame& s = *g_web;
    eng::World& w = *s.game.world;
    const double start = eng::Window::Now();
    eng::WindowEvents ev = s.window->Pump(w.system<eng::InputSystem>(), eng::Screen::width(), eng::Screen::height());
    if (ev.escape) Press(w, {"Back", "PauseGame", "ResumeGame"});
    if (ev.tuningKey) Press(w, {"ToggleDebugPanels"});
    s.window->Resize(eng::Screen::width(), eng::Screen::height());

    // A scripted session steps the fixed frame time; otherwise the real time since the last frame.
    const float dt = s.opt.inputPath.empty() ? float(start - s.last) : 1.0f / float(s.opt.fps > 0 ? s.opt.fps : 60);
    s.last = start;
    w.Frame(dt);
    s.gl->PresentToWindow(s.window->width(), s.window->height());
    s.window->Swap();
    if (s.measure) EM_ASM({ GLctx.finish(); }); // the frame's drawing is part of its time
    const double end = eng::Window::Now();
    if (!s.firstFrameReported) {
        s.firstFrameReported = true;
        EM_ASM({ if (Module.fkFirstFrame) Module.fkFirstFrame(UTF8ToString($0)); }, w.activeScene().c_str());
    }
    if (s.measure) {
        EM_ASM({ Module.fkFrame($0, UTF8ToString($1)); }, (end - start) * 1000.0, w.activeScene().c_str());
    }
    if (w.platform().quitRequested) Stop();
    else if (s.opt.frames && int64_t(w.time().frameCount) >= *s.opt.frames) Stop();
    else if (s.opt.seconds && w.time().unscaledTime + 1e-6 >= *s.opt.seconds) Stop();
}

} // namespace

bool HasWindowFront() { return true; }

bool WindowAvailable(std::string& why, bool tryContext) { return eng::Window::Available(why, tryContext); }

namespace {
// Without a window a page can do nothing useful: the desktop's fallback (a headless run
// until told to stop) would only hang the tab.  The page says why instead.
bool CannotShow(const char* what, const std::string& error) {
    eng::Logf("{}: {}", what, error);
    EM_ASM({ if (Module.fkNotice) Module.fkNotice('This browser cannot show the game (it needs WebGL 2)', true); });
    return true;
}
} // namespace

constexpr int kCanvasSamples = 4; // what WebGL's `antialias` gives

bool RunWindowed(const Options& opt, Game& game) {
    eng::World& w = *game.world;
    std::string error;
    // The canvas multisampled (`antialias: true`): resolved by the browser as it shows the
    // canvas, nearly free on a phone's GPU.
    auto window = eng::Window::Open("Free Kick", eng::Screen::width(), eng::Screen::height(), error, kCanvasSamples);
    if (!window) return CannotShow("Window", error);
    auto renderer = std::make_unique<eng::gl::GLRenderer>();
    if (!renderer->Init(error)) return CannotShow("Renderer", error);
    auto drawer = std::make_unique<eng::ui::ImGuiDrawer>();
    if (!drawer->Init(error)) return CannotShow("UI drawing", error);
    auto s = std::make_unique<WebGame>();
    s->gl = w.AddSystem(std::move(renderer));
    s->gl->SetWindowDepthStencil(window->hasDepthStencil()); // nothing asked of WebGL about the canvas's buffer
    s->gl->SetWindowMultisampled(window->samples() > 1);
    w.AddSystem(std::move(drawer));
    // Browsers start sound only after a touch or click: the page resumes it then.
    eng::AudioSystem::InstallWithDevice(w);
    WebGame* state = s.get();
    eng::AudioSystem::Of(w).onStart = [state](const std::string& path, double) {
        if (state->started.size() >= 64) state->started.erase(state->started.begin());
        state->started.push_back(path);
    };
    w.platform().headless = false;
    w.platform().urlOpener = [](const std::string& url) { eng::Window::OpenURL(url); };
    s->opt = opt;
    s->game = std::move(game);
    s->window = std::move(window);
    s->last = eng::Window::Now();
    s->measure = EM_ASM_INT({ return Module.fkFrame ? 1 : 0; }) != 0;
    g_web = std::move(s);
    // 0 frames per second: the browser's own frame callback paces the game.
    emscripten_set_main_loop(Tick, 0, 0);
    return true;
}

// For the browser test and the bench: where a named control is (game pixels, origin
// bottom-left; empty when it is hidden or cannot be pressed) and the session dumps.
// They only read; a finger (a real touch event) does the pressing.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* fk_control_point(const char* name) {
    static std::string out;
    out.clear();
    if (!g_web || !name) return out.c_str();
    auto* ui = g_web->game.world->system<eng::ui::UISystem>();
    eng::Vec2 at;
    std::string why;
    if (ui && ui->ClickPoint(name, at, why)) out = fmt::format("{} {}", at.x, at.y);
    return out.c_str();
}

// The page went to the background (1) or came back (0): called by the page between frames.
EMSCRIPTEN_KEEPALIVE void fk_app_pause(int hidden) {
    if (!g_web) return;
    WebGame& s = *g_web;
    if (hidden && !s.paused) { s.paused = true; s.game.world->SendAppPause(true); }
    if (!hidden && s.paused) {
        s.paused = false;
        s.game.world->SendAppPause(false);
        s.last = eng::Window::Now(); // the time away is not one long frame
    }
}

// The page is going to the background, where it may be closed without another word:
// what the progress store holds goes to its file now (the page then copies the file on).
EMSCRIPTEN_KEEPALIVE void fk_prefs_flush() {
    if (!g_web) return;
    if (eng::PrefStore* p = g_web->game.world->service<eng::PrefStore>()) p->Flush();
}

// The page laid the scene out (web/index.html): the game's pixels per CSS pixel, so that
// its controls keep a physical size, and the parts of the screen's unsafe edges that fall
// on the scene, in the game's pixels.
EMSCRIPTEN_KEEPALIVE void fk_screen_metrics(float pixelsPerPoint, float left, float right, float top, float bottom) {
    if (!g_web) return;
    eng::PlatformState& p = g_web->game.world->platform();
    p.pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1.f;
    p.safeInsets = {left, right, top, bottom};
}

EMSCRIPTEN_KEEPALIVE const char* fk_dump(const char* kind) {
    static std::string out;
    out.clear();
    if (!g_web || !kind) return out.c_str();
    eng::World& w = *g_web->game.world;
    const std::string k = kind;
    if (k == "scene") out = DumpScene(w);
    else if (k == "prefs") out = DumpPrefs(w);
    else if (k == "ads") out = DumpAdsJson(w);
    else if (k == "input") {
        // The pointer as sampled this frame (before the UI takes its presses).
        const auto* in = w.system<eng::InputSystem>();
        if (in)
            out = fmt::format(R"({{"touches":{},"held":{},"x":{},"y":{}}})", eng::Input::touchCount(),
                              in->rawHeld() ? "true" : "false", in->position().x, in->position().y);
    } else if (k == "audio") {
        // The clips started lately with the sizes of what they play (the clip itself, or each
        // of its layers), which name the buffers the browser plays.
        auto& audio = eng::AudioSystem::Of(w);
        nlohmann::json list = nlohmann::json::array();
        for (const std::string& path : g_web->started) {
            auto clip = audio.Clip(path);
            if (!clip) continue;
            nlohmann::json buffers = nlohmann::json::array();
            if (clip->layers.empty()) buffers.push_back({{"frames", clip->frames()}, {"channels", clip->channels}});
            for (const auto& l : clip->layers)
                if (l.clip) buffers.push_back({{"frames", l.clip->frames()}, {"channels", l.clip->channels}});
            list.push_back({{"path", path}, {"buffers", std::move(buffers)}});
        }
        out = list.dump();
    } else if (k == "controls") {
        // The controls a finger can press now, with their boxes (game pixels, origin bottom-left).
        auto* ui = w.system<eng::ui::UISystem>();
        nlohmann::json list = nlohmann::json::array();
        for (eng::SceneObject* o : w.objects()) {
            if (!ui || o->destroyPending() || !o->activeInHierarchy()) continue;
            auto* sel = o->GetComponent<eng::ui::Selectable>();
            auto* wd = o->GetComponent<eng::ui::Widget>();
            eng::Vec2 at;
            std::string why;
            if (!sel || !wd || !ui->ClickPoint(o->name(), at, why)) continue;
            const eng::ui::Rect r = wd->screenRect();
            list.push_back({{"name", o->name()}, {"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}});
        }
        out = list.dump();
    } else if (k == "persistent") {
        const eng::PrefStore* p = w.service<eng::PrefStore>();
        out = p && p->persistent() ? "true" : "false";
    }
    return out.c_str();
}

} // extern "C"
