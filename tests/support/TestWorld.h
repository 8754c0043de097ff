#pragma once
// The one headless world the tests build on: a world with the parts a test asks
// for (an in-memory preference store, the input system, the UI system), its
// debug log captured with counts, frames and run-until at a fixed frame time,
// and a finger's pointer helpers.  Like tests/e2e/RunGame.h for the binary: make
// it, drive it, read what it said.  The fixtures of the layers (MatchWorld,
// SceneWorld, MenuFixture, AdsWorld, ...) are thin wrappers over it.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// The world's debug log, line by line (the log itself is muted while captured).
struct LogCapture {
    std::vector<std::string> lines;

    void Attach(eng::World& w) {
        w.log().SetMuted(true);
        w.log().SetTap([this](std::string_view l) { lines.emplace_back(l); });
    }
    /// Lines that contain `part`.
    size_t Count(const std::string& part) const {
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    /// Lines equal to `line`.
    size_t CountExact(const std::string& line) const { return size_t(std::count(lines.begin(), lines.end(), line)); }
    bool Has(const std::string& line) const { return CountExact(line) > 0; }
    bool HasPart(const std::string& part) const { return Count(part) > 0; }
    void Clear() { lines.clear(); }
};

/// What a test world is made with.
struct TestWorldOptions {
    eng::WorldConfig config{};
    float dt = 1.0f / 60.0f; ///< one frame's time for Frames, Seconds and RunUntil
    bool prefs = false;      ///< an in-memory preference store (":memory:", nothing is kept)
    bool input = false;      ///< the input system: the pointer helpers need it
    bool ui = false;         ///< the UI system: Click needs it
    bool captureLog = true;  ///< the debug log into `log` (and muted); else left as it is
};

class TestWorld {
public:
    using Options = TestWorldOptions;
    /// The usual shapes, for brevity at the call site.
    static Options Headless(uint64_t seed = 1, float dt = 1.0f / 60.0f) {
        Options o;
        o.config.seed = seed;
        o.dt = dt;
        return o;
    }
    static Options WithInput(uint64_t seed = 1, float dt = 1.0f / 60.0f) {
        Options o = Headless(seed, dt);
        o.input = true;
        return o;
    }
    /// Preferences in memory, input and UI: what the menus and the match flow need.
    static Options Screens(float dt = 1.0f / 60.0f) {
        Options o = Headless(1, dt);
        o.prefs = o.input = o.ui = true;
        return o;
    }

    explicit TestWorld(const Options& o = {}) : dt(o.dt), world_(o.config) {
        if (o.prefs) prefs = world_.SetService(std::make_unique<eng::PrefStore>(":memory:"));
        if (o.input) input = world_.AddSystem(std::make_unique<eng::InputSystem>());
        if (o.ui) ui = world_.AddSystem(std::make_unique<eng::ui::UISystem>());
        if (o.captureLog) log.Attach(world_);
    }
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    eng::World& world() { return world_; }
    const eng::World& world() const { return world_; }

    // ---- frames ----
    void Frames(int n) { Frames(n, dt); }
    void Frames(int n, float frameDt) {
        for (int i = 0; i < n; ++i) world_.Frame(frameDt);
    }
    /// Frames for `s` seconds of frame time (game time at time scale 1).
    void Seconds(float s) { Frames(int(s / dt + 0.5f)); }
    /// Runs frames until `pred` holds or `maxSeconds` of frame time pass; true when it held.
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds / dt); ++i) {
            if (pred()) return true;
            world_.Frame(dt);
        }
        return pred();
    }

    // ---- the finger (needs `input`) ----
    void Down(eng::Vec2 p) { input->Push({eng::PointerAction::Down, p}); }
    void Move(eng::Vec2 p) { input->Push({eng::PointerAction::Move, p}); }
    void Up(eng::Vec2 p = {-1, -1}) { input->Push({eng::PointerAction::Up, p}); }
    /// Press at `from` and a frame, one move per frame to `to` over `frames` frames, then
    /// release at `releaseAt` and a frame.
    void Swipe(eng::Vec2 from, eng::Vec2 to, int frames, eng::Vec2 releaseAt) {
        Down(from);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            Move(from + (to - from) * (float(i) / float(frames)));
            Frames(1);
        }
        Up(releaseAt);
        Frames(1);
    }
    /// Press and release at `at`, a frame after each.
    void TapAt(eng::Vec2 at) {
        Down(at);
        Frames(1);
        Up(at);
        Frames(1);
    }
    /// A finger's press and release on the centre of the visible control `name` (needs `ui`);
    /// false, touching nothing, when the UI refuses it (hidden, not interactable, no touch target).
    bool Click(const std::string& name) {
        eng::Vec2 at{0};
        std::string why;
        if (!ui->ClickPoint(name, at, why)) return false;
        TapAt(at);
        return true;
    }

    // ---- the scene ----
    eng::SceneObject* Obj(const std::string& name) const { return world_.FindIncludingInactive(name); }
    /// The object exists and is active in the hierarchy.
    bool Shown(const std::string& name) const {
        const eng::SceneObject* o = Obj(name);
        return o && o->activeInHierarchy();
    }

    LogCapture log; // declared before the world: the world's last lines still land in it
    float dt;
    eng::PrefStore* prefs = nullptr;
    eng::InputSystem* input = nullptr;
    eng::ui::UISystem* ui = nullptr;

private:
    eng::World world_;
};

} // namespace support
