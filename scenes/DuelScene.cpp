// Scene "Duel": the user against the computer, kick for kick.  The match stage
// with the keeper and the wall, the testers' tools, and the duel's screen:
// both scores, the duel turn with whose kick it is, the computer's shooting
// level with its slider (the player's control),
// the restart control and the result panel.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/SimpleMatchLogic.h"
#include "engine/ui/Theme.h"
#include "scenes/MatchHud.h"
#include "scenes/MatchStage.h"
#include <fmt/format.h>
#include "scenes/MatchTools.h"

using namespace eng;
namespace ui = eng::ui;

namespace {

namespace theme = ui::theme;

// ---- scene values ----
constexpr int kDuelTurns = 5;
constexpr int kKeeperLevelAtStart = 0;  // the duel starts against the easiest keeper
constexpr float kBarHeight = 380;

ui::Text* Label(SceneObject* parent, const char* name, const std::string& text, Vec2 at, Vec2 size, float font,
                Vec4 colour = theme::kText) {
    return ui::MakeText(parent, name, text, ui::Box{{0.5f, 0.5f}, at, size}, font, colour);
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
    // Right of the level card, under the bar; the testers' tools (with --tools) start below both.
    PlaceWayHome(canvas, {1, 1}, {-190, -kBarHeight - 16 - 30 - 85});
    if (SceneObject* tools = DevToolsRoot(canvas); tools && tools != canvas)
        if (auto* wdg = tools->GetComponent<ui::Widget>()) wdg->offsetMax.y = -kBarHeight - 220;

    // The bar: You - Computer with the captions over the numbers, the duel turn of five
    // with the kicks left, and whose kick it is.
    SceneObject* bar = MakeTopBar(canvas, "DuelBar", kBarHeight);
    auto* logic = w.CreateObject("SimpleMatchLogic")->AddComponent<SimpleMatchLogic>();
    logic->maxTurn = kDuelTurns;
    Label(bar, "CaptionCountGoalMe", "You", {-300, 140}, {260, 60}, 40, theme::kSoftText);
    logic->textCountGoalMe = Label(bar, "CountGoalMe", "0", {-300, 60}, {200, 100}, 90);
    Label(bar, "ScoreDash", "-", {0, 60}, {80, 100}, 90);
    logic->textCountGoalAI = Label(bar, "CountGoalAI", "0", {300, 60}, {200, 100}, 90);
    Label(bar, "CaptionCountGoalAI", "Computer", {300, 140}, {300, 60}, 40, theme::kSoftText);
    Label(bar, "CaptionCountTurn", "Turn", {-380, -30}, {150, 60}, 40, theme::kSoftText);
    logic->textCountTurn = Label(bar, "CountTurn", "1", {-270, -30}, {70, 60}, 44);
    Label(bar, "CaptionTurnOf", fmt::format("of {}", kDuelTurns), {-160, -30}, {130, 60}, 40, theme::kSoftText);
    logic->textKicksLeft = Label(bar, "KicksLeft", "", {250, -30}, {420, 60}, 40, theme::kSoftText);
    logic->textTurnPrompt = Label(bar, "TurnPrompt", "", {0, -120}, {700, 80}, 60, theme::kGold);

    // The computer's shooting level: the player's to set, on a card under the bar.
    SceneObject* levelCard = ui::MakeImage(canvas, "ShootAILevelCard",
                                           ui::Box{{0, 1}, {20 + 360, -kBarHeight - 16 - 30 - 85}, {720, 170}},
                                           {0.03f, 0.08f, 0.16f, 0.82f});
    auto* cardImg = levelCard->GetComponent<ui::Image>();
    cardImg->look = ui::Look::Tile;
    cardImg->rounding = theme::kTileRounding;
    Label(levelCard, "CaptionShootAILevel", "Computer level", {-200, 28}, {300, 56}, 36, theme::kSoftText);
    logic->textLevelShootAI = Label(levelCard, "LevelShootAI", "1", {-200, -34}, {80, 64}, 52, theme::kGold);
    ui::MakeSlider(levelCard, "OnChange_ShootAILevel", "SimpleMatchLogic.OnChange_ShootAILevel",
                   ui::Box{{0.5f, 0.5f}, {160, 0}, {340, 140}}, 0, 1, 0);

    SceneObject* result = ui::MakeScrim(canvas, "PanelResult");
    SceneObject* card = ui::MakeCard(result, "ResultCard", "FULL TIME", ui::Box{{0.5f, 0.5f}, {0, 0}, {900, 720}});
    logic->textResult = ui::MakeText(card, "TextResult", "", ui::Box{{0.5f, 0.5f}, {0, 110}, {800, 160}}, 110);
    ui::MakeIconButton(card, "OnClick_RestartGame", "SimpleMatchLogic.OnClick_RestartGame", {}, "Play again",
                       "UI/icon_replay", ui::Box{{0.5f, 0.5f}, {0, -150}, theme::Size(theme::Role::Primary)},
                       theme::kPrimary);
    logic->panelResult = result;
    result->SetActive(false);
}
} // namespace

void RegisterDuelScene(World& w) { w.scenes().Register({"Duel", BuildDuel, {}}); }
