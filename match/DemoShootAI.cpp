/*
 * Schedules a computer kick for each new turn while _autoShoot is on, and at the end of the first
 * frame hands the keeper to the computer and turns user shooting off.
 */
#include "match/DemoShootAI.h"
#include "engine/core/SceneObject.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include "match/SwitchCamera.h"

void DemoShootAI::OnCreate() {
    _autoShoot = forceShootByAI;
    Shoot::EventDidPrepareNewTurn.Add(this, &DemoShootAI::OnNewTurn);
}

void DemoShootAI::OnStart() { StartRoutine(StartUp()); }

eng::Routine DemoShootAI::StartUp() {
    co_await eng::EndOfFrame();
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->IsAIControl(true);
    if (ShootAI* ai = ShootAI::shareAI) ai->willBeShootByUser = false;
    if (SwitchCamera* sw = SwitchCamera::share) sw->SetIsFront(true);
}

void DemoShootAI::OnNewTurn() {
    // Two turns prepared 1 s apart thus give one kick, 1.5 s after the second by default, not two.
    RunAfter::removeTasks(&object());
    if (_autoShoot)
        RunAfter::runAfter(&object(), [] { if (ShootAI* ai = ShootAI::shareAI) ai->shoot(); }, shootAfter);
}

void DemoShootAI::OnDestroy() { Shoot::EventDidPrepareNewTurn.Remove(this, &DemoShootAI::OnNewTurn); }
