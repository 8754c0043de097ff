#pragma once
// The testers' tools every match scene holds: the kick, computer-shooter and
// keeper-dive tuning panels (hidden until the "ToggleDebugPanels" control opens
// them, together with the keeper's own panel), the ball and keeper recorders
// with the "Replay" and "StopReplay" controls, and the human keeper's step
// controls, shown only while the user keeps goal.
namespace eng { class World; class SceneObject; class Component; }
class AutoResetAfterShootFinish;
class ShootDebug;
class ShootAIDebug;
class GKHorizontalFlyDebug;
class ShootRecord;
class GoalKeeperRecord;
class RecordDebug;
class DebugPanels;

struct MatchTools {
    eng::SceneObject* canvas = nullptr;
    ShootDebug* shootDebug = nullptr;
    ShootAIDebug* shootAIDebug = nullptr;
    GKHorizontalFlyDebug* gkFlyDebug = nullptr;
    ShootRecord* shootRecord = nullptr;
    GoalKeeperRecord* keeperRecord = nullptr;
    RecordDebug* recordDebug = nullptr;
    DebugPanels* panels = nullptr;
};

/// A portrait canvas for the tools, under the in-match flow's screen, with the root
/// that holds the testers' widgets (hidden unless the tools are shown, see DevTools).
eng::SceneObject* MakeMatchToolsCanvas(eng::World& world);
/// The testers' root of a tools canvas (the canvas itself when it has none).
eng::SceneObject* DevToolsRoot(eng::SceneObject* canvas);
/// Creates the tools on `canvas` (a new tools canvas when null).
MatchTools AddMatchTools(eng::World& world, eng::SceneObject* canvas = nullptr);
/// A control that loads the main menu ("LoadSceneName:MainMenu"), top left of `canvas`.
void AddWayHome(eng::World& world, eng::SceneObject* canvas);
/// Kick after kick in a scene without the in-match flow: each decided kick's hand-over
/// starts the next turn (DemoShoot::Reset with the automatic reset's RandomNewPos).
/// The binding lives as long as `owner`.
void HandOverEachKick(eng::Component* owner, AutoResetAfterShootFinish* autoReset);
