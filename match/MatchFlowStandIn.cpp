/*
 * Binds to the MatchFlow events at creation and holds the goal flag from SetGoal until
 * SuccessCheck, which tallies the kick and starts the next turn.
 */
#include "match/MatchFlowStandIn.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShoot.h"
#include "match/MatchFlow.h"

void MatchFlowStandIn::OnCreate() {
    MatchFlow::SetGoal.Add(this, &MatchFlowStandIn::SetGoal);
    MatchFlow::GoalAudio.Add(this, &MatchFlowStandIn::GoalAudio);
    MatchFlow::MissGoalAudio.Add(this, &MatchFlowStandIn::MissGoalAudio);
    MatchFlow::SuccessCheck.Add(this, &MatchFlowStandIn::SuccessCheck);
}

void MatchFlowStandIn::SuccessCheck() {
    ++kicks;
    if (Goal) ++goals;
    // Cleared before the reset, so one goal is not counted again for the next kick.
    Goal = false;
    if (DemoShoot* d = DemoShoot::share) d->Reset(_autoReset ? _autoReset->RandomNewPos() : false);
}
