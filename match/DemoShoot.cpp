/*
 * Prepares a turn by resetting the ball, the keeper, the wall and the camera through their shared
 * instances, skipping a shared instance that is absent. The ball goes first because the wall and
 * the camera are placed from its position.
 */
#include "match/DemoShoot.h"
#include "engine/core/SceneObject.h"
#include "match/CameraManager.h"
#include "match/GoalDetermine.h"
#include "match/KeeperCalls.h"
#include "match/Shoot.h"
#include "match/SlowMotion.h"

void DemoShoot::OnCreate() {
    share = this;
    RegisterOperation("DemoShoot.OnClick_NewTurnRandomPosition",
                      std::function<void()>([this] { OnClick_NewTurnRandomPosition(); }));
    RegisterOperation("DemoShoot.OnClick_NewTurnSamePosition",
                      std::function<void()>([this] { OnClick_NewTurnSamePosition(); }));
}

void DemoShoot::OnStart() { StartRoutine(SetLevelAfterFirstFrame()); }

eng::Routine DemoShoot::SetLevelAfterFirstFrame() {
    // The level is applied only after the first frame has ended, which gives the scene's other
    // components time to start.
    co_await eng::EndOfFrame();
    keepercalls::SetKeeperLevel(initialGKLevel);
}

void DemoShoot::SetIsWallKick(bool v) {
    _isWallKick = v;
    Shoot* s = Shoot::share;
    // With no shooter or ball the wall call receives the origin.
    keepercalls::SetWall(v, s && s->_ball ? s->_ball->position() : eng::Vec3(0));
}

void DemoShoot::Reset(bool shouldRandomNewPos) {
    // The shooter in the match scene is the AI shooter (a Shoot), whose placement
    // steps override these; Shoot::share names that same object.
    if (Shoot* s = Shoot::share) {
        if (shouldRandomNewPos) s->reset();
        else s->reset(s->_ballPostitionX, s->_ballPostitionZ);
    }
    if (SlowMotion* sm = SlowMotion::share) sm->reset();
    keepercalls::ResetDive();
    keepercalls::ResetKeeper();
    if (GoalDetermine* gd = GoalDetermine::share) gd->_goalCheck = false;
    if (keepercalls::HasWall()) {
        Shoot* s = Shoot::share;
        keepercalls::SetWall(_isWallKick, s && s->_ball ? s->_ball->position() : eng::Vec3(0));
    }
    // CameraManager::reset aims from the ball's current position, so calling it before the ball is
    // placed would frame the previous turn.
    if (CameraManager* cm = CameraManager::share) cm->reset();
}
