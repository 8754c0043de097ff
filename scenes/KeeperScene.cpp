// Scene "Keeper": the user keeps goal and the computer takes every kick, from
// a new random spot each turn.  The step controls move the keeper; the bar
// at the top keeps the saves and the goals let in.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoGoalKeeper.h"
#include "engine/ui/Build.h"
#include "engine/ui/Theme.h"
#include "match/KeeperTally.h"
#include "scenes/MatchHud.h"
#include "scenes/MatchStage.h"
#include "scenes/MatchTools.h"

using namespace eng;
namespace ui = eng::ui;

namespace {

// ---- scene values ----
constexpr float kShootAfter = 1.5f;      // s from a new turn to the computer's kick
constexpr bool kRandomSpots = true;

void BuildKeeper(World& w) {
    const MatchStage stage = BuildMatchStage(w);
    SceneObject* canvas = stage.canvas;
    AddWayHome(w, canvas);
    PlaceWayHome(canvas, {1, 1}, {-190, -16 - 220 - 30 - 66});

    // The tally: saves and goals let in, and a word over the goal after each kick.
    SceneObject* bar = MakeTopBar(canvas, "KeeperBar", 220);
    auto* tally = w.CreateObject("KeeperTally")->AddComponent<KeeperTally>();
    auto label = [&](const char* name, const char* text, Vec2 at, Vec2 size, float font, Vec4 colour) {
        return ui::MakeText(bar, name, text, ui::Box{{0.5f, 0.5f}, at, size}, font, colour);
    };
    label("CaptionSaves", "Saves", {-250, 55}, {300, 60}, 40, ui::theme::kSoftText);
    tally->textSaves = label("Saves", "0", {-250, -30}, {200, 100}, 86, {0.45f, 1, 0.55f, 1});
    label("CaptionGoals", "Goals let in", {250, 55}, {320, 60}, 40, ui::theme::kSoftText);
    tally->textGoals = label("GoalsConceded", "0", {250, -30}, {200, 100}, 86, {1, 0.45f, 0.4f, 1});
    tally->word = ui::MakeText(canvas, "KeeperWord", "Saved!", ui::Box{{0.5f, 0.5f}, {0, 250}, {900, 200}}, 120);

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
