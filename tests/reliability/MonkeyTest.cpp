// Random pointer, touch and control streams fed to the whole game (splash, menu,
// match and whatever scene the controls lead to) with a fixed seed: nothing
// crashes, and no object or body ever holds a non-finite position or velocity.
// FK_MONKEY_FRAMES sets the length (a million by default).
#include "app/Game.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {
bool Finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

int64_t FramesFromEnv(int64_t fallback) {
    const char* s = std::getenv("FK_MONKEY_FRAMES");
    return s && std::atoll(s) > 0 ? std::atoll(s) : fallback;
}
} // namespace

TEST(Monkey, RandomStreamsNeverCrashOrBreakTheWorld) {
    Options opt;
    opt.headless = true;
    opt.prefsPath = ":memory:";
    opt.seed = 4242;
    Game game;
    std::string error;
    ASSERT_TRUE(CreateGame(opt, game, error)) << error;
    eng::World& w = *game.world;
    w.log().SetMuted(std::getenv("FK_MONKEY_LOG") == nullptr);
    ASSERT_TRUE(StartGame(opt, game, error)) << error;

    auto* input = w.system<eng::InputSystem>();
    auto* ui = w.system<eng::ui::UISystem>();
    std::mt19937 rng(99);
    auto pixel = [&] {
        return eng::Vec2(float(rng() % (eng::Screen::width() + 40)) - 20, float(rng() % (eng::Screen::height() + 40)) - 20);
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int64_t frames = FramesFromEnv(100000); // a million under a sanitizer is too slow for CI
#else
    const int64_t frames = FramesFromEnv(1000000);
#endif
    std::set<std::string> scenes;
    bool held = false;
    for (int64_t f = 0; f < frames; ++f) {
        const unsigned r = rng() % 1000;
        if (r < 8) {
            // Press a random visible control, as a finger would.
            std::vector<eng::SceneObject*> controls;
            for (auto* o : w.objects())
                if (o->activeInHierarchy() && o->GetComponent<eng::ui::Selectable>()) controls.push_back(o);
            // Most presses go forward (a player heads for the match); the rest are anything on screen.
            static const char* kForward[] = {"OnAccept", "VehicleSelection_State", "SelectVehicle", "ModeSelection",
                                             "SelectMode", "SelectLevels", "NextGame", "ResumeGame", "Restart"};
            std::vector<eng::SceneObject*> forward;
            for (auto* o : controls)
                for (const char* k : kForward)
                    if (o->name().rfind(k, 0) == 0) forward.push_back(o);
            if (!forward.empty() && rng() % 10 < 7) controls = forward;
            if (!controls.empty()) {
                eng::Vec2 at;
                std::string why;
                if (ui->ClickPoint(controls[rng() % controls.size()]->name(), at, why)) {
                    input->Push({eng::PointerAction::Down, at});
                    input->Push({eng::PointerAction::Up, at});
                }
            }
        } else if (r < 60) {
            input->Push({held ? eng::PointerAction::Up : eng::PointerAction::Down, pixel()});
            held = !held;
        } else if (r < 400 && held) {
            input->Push({eng::PointerAction::Move, pixel()});
        } else if (r < 405) {
            input->SetTouchCount(int(rng() % 3));
        } else if (r < 406) {
            w.SendAppPause(true);
            w.SendAppPause(false);
        }
        // Now and then a frame of odd length: long stalls are capped, zero frames happen.
        const float dt = r == 999 ? 1.5f : (r == 998 ? 0.0f : 1.0f / 60);
        w.Frame(dt);
        scenes.insert(w.activeScene());
        if (f % 64 == 0) {
            for (auto* o : w.objects()) {
                ASSERT_TRUE(Finite(o->transform().position())) << o->name() << " at frame " << f;
                if (auto* rb = o->GetComponent<eng::Rigidbody>()) {
                    ASSERT_TRUE(Finite(rb->velocity())) << o->name() << " at frame " << f;
                    ASSERT_TRUE(Finite(rb->angularVelocity())) << o->name() << " at frame " << f;
                }
            }
        }
        if (w.platform().quitRequested) {
            // The exit control was pressed: start again from the menu, as a player reopening the game.
            w.platform().quitRequested = false;
            w.LoadScene("MainMenu");
        }
    }
    for (auto& s : scenes) std::printf("visited %s\n", s.c_str());
    if (std::getenv("FK_MONKEY_LOG"))
        for (auto* o : w.objects())
            if (o->activeInHierarchy())
                std::printf("active %s\n", o->name().c_str());
    EXPECT_TRUE(scenes.count("MainMenu"));
    EXPECT_GE(scenes.size(), 2u);
    w.SendAppQuit();
}
