// Scene "Demo": the computer shoots against the computer keeper, kick after
// kick, from a new random spot each turn.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShootAI.h"
#include "scenes/MatchHud.h"
#include "scenes/MatchStage.h"
#include "scenes/MatchTools.h"

using namespace eng;

namespace {

// ---- scene values ----
constexpr float kShootAfter = 1.5f;      // s from a new turn to the computer's kick
constexpr bool kRandomSpots = true;

void BuildDemo(World& w) {
    const MatchStage stage = BuildMatchStage(w);
    SceneObject* canvas = stage.canvas;
    AddWayHome(w, canvas);
    PlaceWayHome(canvas, {1, 1}, {-190, -96});

    auto* mode = w.CreateObject("DemoShootAI")->AddComponent<DemoShootAI>();
    mode->shootAfter = kShootAfter;
    mode->forceShootByAI = true;

    stage.autoReset->SetRandomNewPos(kRandomSpots);
    HandOverEachKick(mode, stage.autoReset);
}

} // namespace

void RegisterDemoScene(World& w) { w.scenes().Register({"Demo", BuildDemo, {}}); }
