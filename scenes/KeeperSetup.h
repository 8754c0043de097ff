#pragma once
// The goalkeeper, its measuring clone, its level, sideways-dive and side-step
// components, the keeper tuning panel and the defensive wall, as the match
// scene "2.ShootWall" holds them.  The match scene's builder calls this.
namespace eng { class World; class SceneObject; }
class GoalKeeper;
class GoalKeeperClone;
class GoalKeeperLevel;
class GoalKeeperHorizontalFly;
class GoalKeeperRootMotion;
class GKDebug;
class Wall;

struct KeeperAndWall {
    GoalKeeper* keeper = nullptr;
    GoalKeeperClone* clone = nullptr;
    GoalKeeperLevel* level = nullptr;
    GoalKeeperHorizontalFly* fly = nullptr;
    GoalKeeperRootMotion* rootMotion = nullptr;
    GKDebug* gkDebug = nullptr;
    Wall* wall = nullptr;
};

/// Creates the keeper figure (skeleton, body colliders tagged "Player", kit), the clone,
/// the 14 controller pairs, the level and dive components, the GKDebug panel object and
/// the wall pool of six figures (capsules tagged "Wall").  `poleLeft` and `poleRight` are
/// the goal posts (-x and +x side) the wall lines up against; the keeper tuning panel
/// (hidden, its two sliders bound to GKDebug) goes on `canvas`, or on a canvas of its own.
KeeperAndWall BuildKeeperAndWall(eng::World& world, eng::SceneObject* poleLeft,
                                 eng::SceneObject* poleRight, eng::SceneObject* canvas = nullptr);
