// The match tools' screen.  Panels are laid out on a 1080 x 1920 portrait
// reference; every control is named after the operation it is bound to.
#include "scenes/MatchTools.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "flow/LoadScene.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DebugPanels.h"
#include "match/DevTools.h"
#include "match/DemoShoot.h"
#include "match/MatchFlow.h"
#include "match/GKHorizontalFlyDebug.h"
#include "match/GoalKeeperRecord.h"
#include "match/RecordDebug.h"
#include "match/ShootAIDebug.h"
#include "match/ShootDebug.h"
#include "match/ShootRecord.h"
#include <string>

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

// ---- scene values ----
const Vec2 kRef{1080, 1920};
// Used both to name the root when it is created and to find it again in DevToolsRoot, so the two
// cannot drift apart.
constexpr const char* kDevToolsRoot = "DevTools";
constexpr int kToolsSortOrder = 5;           // under the in-match flow's screen (10): its panels cover the tools
const Vec4 kPanelColour{0.05f, 0.05f, 0.08f, 0.8f};
const Vec4 kToolColour{0.3f, 0.3f, 0.35f, 0.9f};
const Vec4 kStepColour{0.85f, 0.55f, 0.1f, 0.95f};
constexpr bool kFullRecord = false;          // the ball recording stops near the goal
const Vec2 kToolButton{220, 90};
const Vec2 kStepButton{320, 180};

// Panels keep clear of the tool controls on the left edge, so the switch stays in reach.
// `anchorY` is a fraction of the screen's height; `y` reference pixels from it.
SceneObject* Panel(SceneObject* canvas, const char* name, float anchorY, float y, float height) {
    // On the 1080-wide reference the panel is centred at 540 + 125 = 665 and spans 255 to 1075.
    // The tool buttons, centred at 130 and 220 wide, end at 240, which leaves a gap of 15.
    // Widening the panel or moving it left would cover them.
    SceneObject* p = ui::MakePanel(canvas, name, kPanelColour, true);
    p->GetComponent<ui::Widget>()->SetBox({0.5f, anchorY}, {125, y}, {820, height});
    p->SetActive(false);
    return p;
}

// One row of a panel: a label on the left, a slider on the right.
struct Row {
    ui::Text* label;
    ui::Slider* slider;
};
// The slider takes its name from the part of `op` after the dot: "ShootDebug.OnChange_SliderBallZ"
// gives "OnChange_SliderBallZ". With no dot, find returns npos, adding 1 wraps to 0, and the whole
// string becomes the name. The row fills the 820-wide panel, from -410 at the name's left edge to
// 400 at the slider's right edge.
Row SliderRow(SceneObject* panel, const std::string& name, const std::string& op, float y, float value) {
    Row r;
    ui::MakeText(panel, "Name" + name, name, ui::Box{{0.5f, 1}, {-295, y}, {230, 70}}, 24);
    r.label = ui::MakeText(panel, "Label" + name, "", ui::Box{{0.5f, 1}, {-100, y}, {180, 70}}, 32);
    r.slider = ui::MakeSlider(panel, op.substr(op.find('.') + 1), op, ui::Box{{0.5f, 1}, {200, y}, {400, 60}}, 0, 1,
                              value);
    return r;
}

} // namespace

// Separate from AddMatchTools so that a scene can have the canvas first and put its own controls
// on it. Pass the result on to AddMatchTools, which otherwise makes a second canvas.
SceneObject* MakeMatchToolsCanvas(eng::World& w) {
    SceneObject* canvas = ui::MakeCanvas(w, "MatchToolsCanvas", kRef, kToolsSortOrder);
    // The testers' widgets sit under one root, hidden in a normal run (see DevTools).
    SceneObject* root = w.CreateObject(kDevToolsRoot, canvas);
    root->AddComponent<ui::Widget>()->Stretch();
    // The component sits on the canvas, not on the root it controls, so hiding the root leaves its
    // own object active.
    canvas->AddComponent<DevTools>()->root = root;
    return canvas;
}

// Looks through the direct children only and returns the first with the root's name. A canvas
// without such a root is returned itself, so tools still get a parent but are not grouped for
// hiding. The result is null only for a null canvas.
SceneObject* DevToolsRoot(SceneObject* canvas) {
    if (!canvas) return nullptr;
    for (auto* t : canvas->transform().children())
        if (t->object().name() == kDevToolsRoot) return &t->object();
    return canvas;
}

MatchTools AddMatchTools(eng::World& w, SceneObject* canvas) {
    MatchTools out;
    if (!canvas) canvas = MakeMatchToolsCanvas(w);
    out.canvas = canvas;
    // The parent decides what hides with the testers' root: widgets made under `tools` go with it,
    // while those made under `canvas`, such as the keeper's step buttons and the debug components,
    // do not.
    SceneObject* tools = DevToolsRoot(canvas);

    // ---- recorders ----
    SceneObject* rec = w.CreateObject("Recorders");
    out.shootRecord = rec->AddComponent<ShootRecord>();
    out.shootRecord->fullRecord = kFullRecord;
    out.keeperRecord = rec->AddComponent<GoalKeeperRecord>();
    out.recordDebug = rec->AddComponent<RecordDebug>();

    // ---- always-visible tool controls, left edge under the match's top bar ----
    auto tool = [&](const char* name, const char* op, const char* label, float y) {
        // Offsets run down from the top edge. At 90 high and 110 apart the buttons leave gaps of
        // 20: the first covers 285 to 375 and the next starts at 395.
        ui::MakeButton(tools, name, op, {}, label, ui::Box{{0, 1}, {130, y}, kToolButton}, kToolColour);
    };
    tool("ToggleDebugPanels", "DebugPanels.ToggleDebugPanels", "Tune", -330);
    tool("Replay", "RecordDebug.Replay", "Replay", -440);
    tool("StopReplay", "RecordDebug.StopReplay", "Stop", -550);

    // ---- the human keeper's step controls ----
    SceneObject* flyObj = w.CreateObject("GKHorizontalFlyDebug", canvas);
    out.gkFlyDebug = flyObj->AddComponent<GKHorizontalFlyDebug>();
    auto* left = ui::MakeButton(canvas, "OnClick_GKMoveLeft", "GKHorizontalFlyDebug.OnClick_GKMoveLeft", {}, "< Step",
                                ui::Box{{0, 0}, {200, 160}, kStepButton}, kStepColour);
    auto* right = ui::MakeButton(canvas, "OnClick_GKMoveRight", "GKHorizontalFlyDebug.OnClick_GKMoveRight", {},
                                 "Step >", ui::Box{{1, 0}, {-200, 160}, kStepButton}, kStepColour);
    // Both buttons start hidden, and GKHorizontalFlyDebug receives their objects below rather than
    // the button components, so a whole control can be shown or hidden.
    left->object().SetActive(false);
    right->object().SetActive(false);
    out.gkFlyDebug->_buttonGKLeft = &left->object();
    out.gkFlyDebug->_buttonGKRight = &right->object();

    // ---- keeper dive panel ----
    SceneObject* flyPanel = Panel(tools, "GKHorizontalFlyDebugPanel", 1, -730, 160);
    Row delta = SliderRow(flyPanel, "GKDeltaDistance", "GKHorizontalFlyDebug.onValueChange_GKDeltaDistance", -40, 0.25f);
    out.gkFlyDebug->_sliderGKDeltaDistance = delta.slider;
    out.gkFlyDebug->_labelGKDeltaDistance = delta.label;
    ui::MakeToggle(flyPanel, "OnToggle_BeGoalKeeper", "GKHorizontalFlyDebug.OnToggle_BeGoalKeeper",
                   ui::Box{{0.5f, 1}, {-200, -115}, {360, 60}}, false, "Be keeper");
    // The press goes straight to ShootAI, yet the button's object is handed to
    // GKHorizontalFlyDebug.
    auto* kick = ui::MakeButton(flyPanel, "shoot", "ShootAI.shoot", {}, "AI kick",
                                ui::Box{{0.5f, 1}, {200, -115}, {300, 60}}, kToolColour);
    out.gkFlyDebug->_buttonShoot = &kick->object();

    // ---- kick panel ----
    SceneObject* shootObj = w.CreateObject("ShootDebug", canvas);
    out.shootDebug = shootObj->AddComponent<ShootDebug>();
    SceneObject* shootPanel = Panel(tools, "ShootDebugPanel", 1, -450, 360);
    // The operation strings must match the bound names exactly, including uneven spellings such as
    // SlideSpeedZ beside SliderBallZ.
    Row speed = SliderRow(shootPanel, "SpeedZ", "ShootDebug.OnChange_SlideSpeedZ", -50, 0.5f);
    Row ballZ = SliderRow(shootPanel, "BallZ", "ShootDebug.OnChange_SliderBallZ", -130, 0.5f);
    Row ballX = SliderRow(shootPanel, "BallX", "ShootDebug.OnChange_SliderBallX", -210, 0.5f);
    Row limit = SliderRow(shootPanel, "BallControlLimit", "ShootDebug.OnChange_SliderBallControlLimit", -290, 0.6f);
    // Keep each slider with the label of its own row; all rows share the same types, so a mix-up
    // would still compile.
    out.shootDebug->_sliderVelocityZ = speed.slider;
    out.shootDebug->_labelSpeedZ = speed.label;
    out.shootDebug->_sliderBallZ = ballZ.slider;
    out.shootDebug->_labelBallZ = ballZ.label;
    out.shootDebug->_sliderBallX = ballX.slider;
    out.shootDebug->_labelBallX = ballX.label;
    out.shootDebug->_sliderBallControlLimit = limit.slider;
    out.shootDebug->_labelBallControlLimit = limit.label;

    // ---- computer shooter panel ----
    SceneObject* aiObj = w.CreateObject("ShootAIDebug", canvas);
    out.shootAIDebug = aiObj->AddComponent<ShootAIDebug>();
    SceneObject* aiPanel = Panel(tools, "ShootAIDebugPanel", 1, -1480, 620);
    const char* sides[] = {"Left", "Right", "Both"};
    // The index is both the name's suffix and the argument sent, so the order of `sides` matters:
    // i = 2 makes the "Both" button, sends 2 and sits at x = 265.
    for (int i = 0; i < 3; ++i)
        ui::MakeButton(aiPanel, "onValueChanged_PopupShootDirection:" + std::to_string(i),
                       "ShootAIDebug.onValueChanged_PopupShootDirection", i, sides[i],
                       ui::Box{{0.5f, 1}, {-265.0f + 265.0f * float(i), -50}, {240, 70}}, kToolColour);
    SliderRow(aiPanel, "CurveLevel", "ShootAIDebug.onChange_CurveLevel", -130, 0.5f);
    SliderRow(aiPanel, "Difficulty", "ShootAIDebug.onChange_Difficulty", -210, 0.5f);
    Row yMid = SliderRow(aiPanel, "YMiddle", "ShootAIDebug.onChange_yMiddle", -290, 0.64f);
    Row yEnd = SliderRow(aiPanel, "YEnd", "ShootAIDebug.onChange_yEnd", -370, 0.66f);
    out.shootAIDebug->_labelYMiddle = yMid.label;
    out.shootAIDebug->_labelYEnd = yEnd.label;
    out.shootAIDebug->_labelCurve =
        ui::MakeText(aiPanel, "LabelCurve", "Curve", ui::Box{{0.5f, 1}, {-200, -450}, {360, 70}}, 32);
    out.shootAIDebug->_sliderCurveRange = ui::MakeSlider(aiPanel, "SliderCurveRange", "",
                                                         ui::Box{{0.5f, 1}, {200, -450}, {400, 60}}, 0, 1, 0.5f);
    out.shootAIDebug->_sliderCurveRange->interactable = false; // shows the last bend only
    ui::MakeToggle(aiPanel, "onChange_TestForceGKAI", "ShootAIDebug.onChange_TestForceGKAI",
                   ui::Box{{0.5f, 1}, {-200, -540}, {360, 70}}, true, "User kicks");
    ui::MakeButton(aiPanel, "OnClick_Shoot", "ShootAIDebug.OnClick_Shoot", {}, "Kick",
                   ui::Box{{0.5f, 1}, {200, -540}, {300, 70}}, kToolColour);

    // ---- the switch over all panels, the keeper's own panel included ----
    SceneObject* panelsObj = w.CreateObject("DebugPanels", canvas);
    out.panels = panelsObj->AddComponent<DebugPanels>();
    // Panels are listed by name, so renaming one in a Panel call above means changing it here too.
    // GKDebugPanel is not created in this function.
    out.panels->panelNames = {"ShootDebugPanel", "ShootAIDebugPanel", "GKHorizontalFlyDebugPanel", "GKDebugPanel"};
    return out;
}

// The button's operation belongs to LoadScene, hence the component added here. The button hangs on
// the canvas itself, so it stays when the testers' root is hidden, and sits one 110 step above
// "Tune". The canvas must not be null.
void AddWayHome(eng::World&, SceneObject* canvas) {
    canvas->AddComponent<LoadScene>();
    ui::MakeButton(canvas, "LoadSceneName:MainMenu", "LoadScene.LoadSceneName", std::string("MainMenu"), "Menu",
                   ui::Box{{0, 1}, {130, -220}, kToolButton}, kToolColour);
}

void HandOverEachKick(eng::Component* owner, AutoResetAfterShootFinish* autoReset) {
    // The listener holds a Ref instead of the raw pointer, so it can test at each event whether
    // the component is still there.
    eng::Ref<AutoResetAfterShootFinish> reset(autoReset);
    MatchFlow::SuccessCheck.Add(owner, [reset] {
        // DemoShoot::share is read when the event fires, not when the listener is added, so the
        // current instance is used, and nothing happens if there is none. With a null or vanished
        // autoReset the condition short-circuits and Reset gets false.
        if (DemoShoot* d = DemoShoot::share) d->Reset(reset && reset->RandomNewPos());
    });
}
