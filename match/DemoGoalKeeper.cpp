/*
 * Schedules a computer kick after each new turn while _autoShoot is on, and sets up the keeper's
 * side once at the end of the first frame.
 */
#include "match/DemoGoalKeeper.h"
#include "engine/core/SceneObject.h"
#include "match/GKHorizontalFlyDebug.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include "match/SwitchCamera.h"

void DemoGoalKeeper::OnCreate() {
    _autoShoot = forceGKAtInit;
    Shoot::EventDidPrepareNewTurn.Add(this, &DemoGoalKeeper::OnNewTurn);
}

void DemoGoalKeeper::OnStart() { StartRoutine(StartUp()); }

eng::Routine DemoGoalKeeper::StartUp() {
    co_await eng::EndOfFrame();
    if (GKHorizontalFlyDebug* panel = GKHorizontalFlyDebug::share) panel->OnToggle_BeGoalKeeper(forceGKAtInit);
    // The camera switch gets the opposite of the keeper flag.
    if (SwitchCamera* sw = SwitchCamera::share) sw->SetIsFront(!forceGKAtInit);
}

void DemoGoalKeeper::OnNewTurn() {
    // The shooter is looked up when the task runs, so the kick is skipped if there is none by
    // then.
    if (_autoShoot)
        RunAfter::runAfter(&object(), [] { if (ShootAI* ai = ShootAI::shareAI) ai->shoot(); }, shootAfter);
}

void DemoGoalKeeper::OnDestroy() { Shoot::EventDidPrepareNewTurn.Remove(this, &DemoGoalKeeper::OnNewTurn); }
