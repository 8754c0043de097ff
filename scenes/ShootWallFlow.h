#pragma once
// The in-match flow of scene "2.ShootWall": ModeHandler with its counters,
// panels, goal and miss announcements and cues, on a portrait canvas of its
// own.  The match scene's builder calls AddMatchFlow once its turn controller,
// keeper tuning panel and automatic reset exist.
namespace eng { class World; }
class AutoResetAfterShootFinish;
class DemoShoot;
class GKDebug;
class ModeHandler;

struct MatchFlowLinks {
    DemoShoot* demoShoot = nullptr;
    GKDebug* gkDebug = nullptr;
    AutoResetAfterShootFinish* autoReset = nullptr;
};

/// Creates the match flow's objects and wires them to the match; returns the flow.
ModeHandler* AddMatchFlow(eng::World& world, const MatchFlowLinks& links);
