// The keeper's animation: one animation update of the keeper and its measuring
// clone per frame (state machine, blended dive pose, hand IK, root-motion hook),
// and the save rate of the keeper against straight central kicks by level.
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperLevel.h"
#include "match/Shoot.h"
#include "scenes/KeeperSetup.h"
#include "bench/KeeperKicks.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

void RegisterShootWallScene(eng::World&);
void RegisterMainMenuScene(eng::World&);

namespace {

// The keeper mid-dive towards a marker it reaches for: every blend leaf, the cross-fade
// and both hands' IK are in play.
static void BM_KeeperAnimationUpdate(benchmark::State& state) {
    eng::World world;
    world.log().SetMuted(true);
    auto* left = world.CreateObject("PoleLeft");
    left->transform().SetPosition({-3.66f, 0, 0});
    auto* right = world.CreateObject("PoleRight");
    right->transform().SetPosition({3.66f, 0, 0});
    auto* ball = world.CreateObject("Ball");
    ball->transform().SetPosition({0, 1, -6});
    auto* marker = world.CreateObject("BallTarget");
    marker->transform().SetPosition({0.9f, 1.1f, 0});
    KeeperAndWall kw = BuildKeeperAndWall(world, left, right);
    kw.keeper->_ball = ball;
    kw.keeper->_ballTarget = marker;
    world.Frame(0.016f);
    kw.level->setLevel(12);
    eng::anim::Animator& keeper = *kw.keeper->_animator;
    eng::anim::Animator& clone = *kw.clone->object().GetComponent<eng::anim::Animator>();
    for (auto* a : {&keeper, &clone}) {
        a->SetFloat("direction", 0.7f);
        a->SetFloat("distance", 0.4f);
        a->SetFloat("height", 0.6f);
    }
    const bool dive = state.range(0) != 0;
    keeper.Play(dive ? "save" : "idle", 0, 0.3f);
    const float dt = 1.0f / 60;
    int frame = 0;
    for (auto _ : state) {
        if (dive && keeper.GetCurrentAnimatorStateInfo().normalizedTime > 0.9f) keeper.Play("save", 0, 0.3f);
        // The keeper feeds new blend parameters every physics step of a kick.
        const float d = 0.4f + 0.1f * std::sin(0.1f * static_cast<float>(++frame));
        keeper.SetFloat("distance", d);
        clone.SetFloat("distance", d);
        keeper.Update(dt);
        clone.Update(dt);
    }
    state.SetLabel(std::string(dive ? "dive" : "idle") + ": keeper + clone, " +
                   std::to_string(keeper.skeleton().size()) + " bones each");
}
BENCHMARK(BM_KeeperAnimationUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

static void BM_KeeperSaveRate(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    keeperkicks::SaveRate r;
    for (auto _ : state) r = keeperkicks::RunKicks(level, 100, 1);
    const double n = r.kicks > 0 ? r.kicks : 1;
    state.counters["saves%"] = 100.0 * r.saves / n;
    state.counters["goals%"] = 100.0 * r.goals / n;
    state.counters["misses%"] = 100.0 * r.misses / n;
    std::printf("keeper level %d: %d kicks from 20 m, %d saves (%.0f %%), %d goals (%.0f %%), %d misses\n",
                level, r.kicks, r.saves, 100.0 * r.saves / n, r.goals, 100.0 * r.goals / n, r.misses);
}
BENCHMARK(BM_KeeperSaveRate)->Arg(0)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
