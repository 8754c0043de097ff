#pragma once
// Straight central kicks from 20 m against the keeper, in the headless match
// scene with the real swipe, physics and timing (the keeper's save-rate bench
// and its test share this).
#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperLevel.h"
#include "match/Shoot.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

void RegisterShootWallScene(eng::World&);

namespace keeperkicks {

// One hundred straight central kicks from 20 m against the keeper at one level, in the
// headless match scene with the real swipe, physics and timing.  The swipes are seeded:
// each aims within a small spread around the middle of the goal, so the kicks differ a
// little as a player's would.  Prints the rates (they feed the balancing work).
struct SaveRate {
    int goals = 0, saves = 0, misses = 0, kicks = 0;
};

inline SaveRate RunKicks(int level, int kicks, uint64_t seed) {
    eng::WorldConfig cfg;
    cfg.seed = seed;
    eng::World world(cfg);
    world.log().SetMuted(true);
    auto* input = world.AddSystem(std::make_unique<eng::InputSystem>());
    RegisterShootWallScene(world);
    world.LoadSceneNow("2.ShootWall");
    const float dt = 1.0f / 60;
    auto frames = [&](int n) { for (int i = 0; i < n; ++i) world.Frame(dt); };
    frames(3);
    SaveRate r;
    bool decided = false, goal = false, touched = false;
    GoalDetermine::EventFinishShoot.Add(nullptr, [&](bool isGoal, Area) { decided = true; goal = isGoal; });
    GoalKeeper::EventBallHitGK.Add(nullptr, [&] { touched = true; });
    eng::Random spread(seed * 7919 + static_cast<uint64_t>(level));
    for (int k = 0; k < kicks; ++k) {
        Shoot* shoot = Shoot::share.get();
        if (!shoot || !DemoShoot::share || !GoalKeeperLevel::share) break;
        shoot->_ballPostitionX = 0;
        shoot->_ballPostitionZ = -20;
        DemoShoot::share->Reset(false);
        GoalKeeperLevel::share->setLevel(level);
        frames(20);
        decided = goal = touched = false;
        const eng::Vec3 b = CameraManager::share->_cameraMainComponent->WorldToScreenPoint(shoot->_ball->position());
        const eng::Vec2 from{b.x, b.y - 60};
        const eng::Vec2 to{b.x + spread.Range(-45.0f, 45.0f), b.y - 60 + spread.Range(230.0f, 330.0f)};
        input->Push({eng::PointerAction::Down, from});
        frames(1);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            input->Push({eng::PointerAction::Move, from + (to - from) * (float(i) / float(steps))});
            frames(1);
        }
        input->Push({eng::PointerAction::Up, {-1, -1}});
        eng::Vec3 cross(0);
        float kx = 0;
        const char* st = "";
        for (int i = 0; i < 6 * 60 && !decided; ++i) {
            const float zb = shoot->_ball->position().z;
            frames(1);
            if (zb < 0 && shoot->_ball->position().z >= 0) {
                cross = shoot->_ball->position();
                kx = GoalKeeper::share->transform().position().x;
                auto s = GoalKeeper::share->_animator->GetCurrentAnimatorStateInfo();
                st = s.IsName("save") ? "save" : s.IsName("save center") ? "centre" : s.IsName("idle") ? "idle" : "other";
            }
        }
        if (std::getenv("FK_TRACE")) std::printf("kick %d cross %.2f %.2f keeper %.2f %s %s\n", k, cross.x, cross.y, kx, st, goal ? "GOAL" : touched ? "save" : "miss");
        ++r.kicks;
        if (goal) ++r.goals;
        else if (touched) ++r.saves;
        else ++r.misses;
        frames(5);
    }
    GoalDetermine::EventFinishShoot.Clear();
    GoalKeeper::EventBallHitGK.Clear();
    return r;
}

} // namespace keeperkicks
