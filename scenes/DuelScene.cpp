// Scene "Duel": the user against the computer, kick for kick.  The match stage
// with the keeper and the wall, the testers' tools, and the duel's screen:
// both scores, the duel turn, the computer's shooting level with its slider,
// the restart control and the result panel.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/SimpleMatchLogic.h"
#include "scenes/MatchStage.h"
#include "scenes/MatchTools.h"

using namespace eng;
namespace ui = eng::ui;

namespace {

// ---- scene values ----
constexpr int kDuelTurns = 5;
constexpr int kKeeperLevelAtStart = 0;  // the duel starts against the easiest keeper
const Vec4 kBar{0.03f, 0.1f, 0.2f, 0.85f};
const Vec4 kPanel{0.03f, 0.1f, 0.2f, 0.92f};
const Vec4 kGreen{0.15f, 0.6f, 0.25f, 1};

ui::Text* Counter(SceneObject* bar, const char* name, const char* caption, float x) {
    ui::MakeText(bar, std::string("Caption") + name, caption, ui::Box{{0.5f, 0.5f}, {x, 40}, {240, 60}}, 34);
    return ui::MakeText(bar, name, "0", ui::Box{{0.5f, 0.5f}, {x, -30}, {240, 70}}, 56);
}

void BuildDuel(World& w) {
    const MatchStage stage = BuildMatchStage(w);
    stage.demoShoot->initialGKLevel = kKeeperLevelAtStart;
    // The keeper panel's level slider only shows the level here: bound, its start-up
    // value would set level 2 at the end of the first frame, and the duel's keeper level
    // is the duel's own (set at its start, kept by the start-up routines).
    if (stage.gkDebug)
        if (eng::ui::Slider* s = stage.gkDebug->_sliderLevelGK.get()) s->onValueChanged.Clear();
    SceneObject* canvas = stage.canvas;
    AddWayHome(w, canvas);

    SceneObject* bar = ui::MakeImage(canvas, "DuelBar", ui::Box{{0.5f, 1}, {0, -90}, {1080, 180}}, kBar);
    auto* logic = w.CreateObject("SimpleMatchLogic")->AddComponent<SimpleMatchLogic>();
    logic->maxTurn = kDuelTurns;
    logic->textCountGoalMe = Counter(bar, "CountGoalMe", "You", -390);
    logic->textCountGoalAI = Counter(bar, "CountGoalAI", "Computer", -130);
    logic->textCountTurn = Counter(bar, "CountTurn", "Turn", 130);
    logic->textLevelShootAI = Counter(bar, "LevelShootAI", "Level", 390);
    // The computer's level is a tester's control: with the tools.
    SceneObject* tools = DevToolsRoot(canvas);
    ui::MakeText(tools, "CaptionShootAILevel", "Computer's level", ui::Box{{0.5f, 1}, {-60, -230}, {300, 60}}, 32);
    ui::MakeSlider(tools, "OnChange_ShootAILevel", "SimpleMatchLogic.OnChange_ShootAILevel",
                   ui::Box{{0.5f, 1}, {300, -230}, {400, 60}}, 0, 1, 0);

    SceneObject* result = ui::MakePanel(canvas, "PanelResult", kPanel, true);
    result->GetComponent<ui::Widget>()->SetBox({0.5f, 0.5f}, {0, 0}, {900, 600});
    logic->textResult = ui::MakeText(result, "TextResult", "", ui::Box{{0.5f, 0.5f}, {0, 120}, {800, 160}}, 110);
    ui::MakeButton(result, "OnClick_RestartGame", "SimpleMatchLogic.OnClick_RestartGame", {}, "Play again",
                   ui::Box{{0.5f, 0.5f}, {0, -120}, {500, 140}}, kGreen);
    logic->panelResult = result;
    result->SetActive(false);
}

} // namespace

void RegisterDuelScene(World& w) { w.scenes().Register({"Duel", BuildDuel, {}}); }
