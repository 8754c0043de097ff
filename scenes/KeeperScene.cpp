// Scene "Keeper": the user keeps goal and the computer takes every kick, from
// a new random spot each turn.  The step controls move the keeper.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoGoalKeeper.h"
#include "scenes/MatchStage.h"
#include "scenes/MatchTools.h"

using namespace eng;

namespace {

// ---- scene values ----
constexpr float kShootAfter = 1.5f;      // s from a new turn to the computer's kick
constexpr bool kRandomSpots = true;

void BuildKeeper(World& w) {
    const MatchStage stage = BuildMatchStage(w);
    SceneObject* canvas = stage.canvas;
    AddWayHome(w, canvas);

    // Created after the keeper, so its start-up runs after the keeper's own.
    auto* mode = w.CreateObject("DemoGoalKeeper")->AddComponent<DemoGoalKeeper>();
    mode->shootAfter = kShootAfter;
    mode->forceGKAtInit = true;

    // Kick after kick: each decided kick hands over to the next turn.
    stage.autoReset->SetRandomNewPos(kRandomSpots);
    HandOverEachKick(mode, stage.autoReset);
}

} // namespace

void RegisterKeeperScene(World& w) { w.scenes().Register({"Keeper", BuildKeeper, {}}); }
