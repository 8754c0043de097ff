#pragma once
// The match scene "2.ShootWall" in a headless world, with the log captured and a
// pointer that tests drive frame by frame.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "match/Shoot.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

void RegisterShootWallScene(eng::World&);

class MatchWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit MatchWorld(uint64_t seed = 1) : world_(Config(seed)) {
        input = world_.AddSystem(std::make_unique<eng::InputSystem>());
        world_.log().SetMuted(true);
        world_.log().SetTap([this](std::string_view l) { log.emplace_back(l); });
        RegisterShootWallScene(world_);
        world_.LoadSceneNow("2.ShootWall");
        Frames(1);
    }

    eng::World& world() { return world_; }
    void Frames(int n, float dt = kDt) { for (int i = 0; i < n; ++i) world_.Frame(dt); }
    /// Runs frames until `pred` holds or `maxSeconds` of real time pass; true when it held.
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds / kDt); ++i) {
            if (pred()) return true;
            world_.Frame(kDt);
        }
        return pred();
    }

    void Down(eng::Vec2 p) { input->Push({eng::PointerAction::Down, p}); }
    void Move(eng::Vec2 p) { input->Push({eng::PointerAction::Move, p}); }
    void Up() { input->Push({eng::PointerAction::Up, {-1, -1}}); }
    /// Press at `from`, one move per frame to `to` over `frames` frames, release.
    void Swipe(eng::Vec2 from, eng::Vec2 to, int frames) {
        Down(from);
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            Move(from + (to - from) * (float(i) / float(frames)));
            Frames(1);
        }
        Up();
        Frames(1);
    }

    /// Screen point of the ball's centre through the main camera.
    eng::Vec2 BallOnScreen() const;

    size_t Count(const std::string& needle) const {
        size_t n = 0;
        for (auto& l : log) if (l.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> log;
    eng::InputSystem* input = nullptr;

private:
    static eng::WorldConfig Config(uint64_t seed) {
        eng::WorldConfig c;
        c.seed = seed;
        return c;
    }
    eng::World world_;
};
