#pragma once
// The match scene's stage, shared by every match scene: the pitch, the goal
// with its net, the ball with the (computer-capable) kick, goal detection, the
// ball-target marker, the cameras, slow motion and the turn controller with its
// automatic reset.  Built by "2.ShootWall" and by the secondary modes' scenes,
// which add their own controllers on top.
namespace eng { class World; class SceneObject; }
class ShootAI;
class DemoShoot;
class AutoResetAfterShootFinish;
class GKDebug;

struct MatchStage {
    eng::SceneObject* ball = nullptr;
    ShootAI* shoot = nullptr;
    eng::SceneObject* poleLeft = nullptr;   ///< the post at -x
    eng::SceneObject* poleRight = nullptr;  ///< the post at +x
    DemoShoot* demoShoot = nullptr;
    AutoResetAfterShootFinish* autoReset = nullptr;
    eng::SceneObject* canvas = nullptr;     ///< the tools' canvas, for a scene's own controls
    GKDebug* gkDebug = nullptr;             ///< the keeper panel (the in-match flow sets levels through it)
};

MatchStage BuildMatchStage(eng::World& world);
