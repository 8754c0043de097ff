#pragma once
// The match scene "2.ShootWall" in a headless world, with the log captured and a
// pointer that tests drive frame by frame; a thin wrapper over tests/support/TestWorld.h.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "match/Shoot.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

void RegisterShootWallScene(eng::World&);

class MatchWorld {
    support::TestWorld tw_; // first: the members below refer into it

public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit MatchWorld(uint64_t seed = 1) : tw_(support::TestWorld::WithInput(seed, kDt)) {
        RegisterShootWallScene(tw_.world());
        tw_.world().LoadSceneNow("2.ShootWall");
        Frames(1);
    }

    eng::World& world() { return tw_.world(); }
    void Frames(int n, float dt = kDt) { tw_.Frames(n, dt); }
    /// Runs frames until `pred` holds or `maxSeconds` of real time pass; true when it held.
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        return tw_.RunUntil(pred, maxSeconds);
    }

    void Down(eng::Vec2 p) { tw_.Down(p); }
    void Move(eng::Vec2 p) { tw_.Move(p); }
    void Up() { tw_.Up(); }
    /// Press at `from`, one move per frame to `to` over `frames` frames, release.
    void Swipe(eng::Vec2 from, eng::Vec2 to, int frames) { tw_.Swipe(from, to, frames, {-1, -1}); }

    /// Screen point of the ball's centre through the main camera.
    eng::Vec2 BallOnScreen() const;

    size_t Count(const std::string& needle) const { return tw_.log.Count(needle); }
    support::TestWorld& test() { return tw_; }

    std::vector<std::string>& log = tw_.log.lines;
    eng::InputSystem* input = tw_.input;
};
