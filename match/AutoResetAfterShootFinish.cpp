#include "match/AutoResetAfterShootFinish.h"
#include "engine/core/SceneObject.h"
#include "match/MatchFlow.h"
#include "match/RunAfter.h"
#include "match/Shoot.h"

void AutoResetAfterShootFinish::OnCreate() {
    // The hand-over reaches the flow through its bindings, never through a pointer
    // kept here, so a flow destroyed in between is simply not called.
    _task = [] { MatchFlow::SuccessCheck(); };
}

void AutoResetAfterShootFinish::OnStart() {
    GoalDetermine::EventFinishShoot.Add(this, &AutoResetAfterShootFinish::OnShootFinished);
    Shoot::EventDidPrepareNewTurn.Add(this, &AutoResetAfterShootFinish::OnNewTurn);
}

void AutoResetAfterShootFinish::OnDestroy() {
    GoalDetermine::EventFinishShoot.Remove(this, &AutoResetAfterShootFinish::OnShootFinished);
    Shoot::EventDidPrepareNewTurn.Remove(this, &AutoResetAfterShootFinish::OnNewTurn);
}

void AutoResetAfterShootFinish::OnShootFinished(bool, Area) { RunAfter::runAfter(&object(), _task, resetAfter); }

void AutoResetAfterShootFinish::OnNewTurn() { RunAfter::removeTasks(&object()); }
