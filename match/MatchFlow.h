#pragma once
// The calls the match makes into the in-match flow (ModeHandler).  The flow binds
// its operations here when it is created; each binding is dropped with its
// component, so a call never reaches a destroyed flow.  Unbound, the calls do
// nothing (a scene without the flow, tests).
//
//   MatchFlow::SetGoal.Add(this, &ModeHandler::SetGoal);           // Goal = value
//   MatchFlow::GoalAudio.Add(this, &ModeHandler::GoalAudio);
//   MatchFlow::MissGoalAudio.Add(this, &ModeHandler::MissGoalAudio);
//   MatchFlow::SuccessCheck.Add(this, &ModeHandler::SuccessCheck);
#include "engine/core/Event.h"

struct MatchFlow {
    /// Sets `Goal` of the in-match flow (goal detection sets it true on a goal).
    static inline thread_local eng::Event<bool> SetGoal;
    /// The goal announcement, right after SetGoal(true).
    static inline thread_local eng::Event<> GoalAudio;
    /// The miss announcement.
    static inline thread_local eng::Event<> MissGoalAudio;
    /// Counts the decided kick and asks for the next turn (DemoShoot::Reset).
    static inline thread_local eng::Event<> SuccessCheck;
};
