#pragma once
// Stands in for the in-match flow in a match scene that has none yet: on
// SuccessCheck it starts the next turn the way the flow does (DemoShoot::Reset
// with the automatic reset's RandomNewPos) and counts the goals it was told of.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class AutoResetAfterShootFinish;

class MatchFlowStandIn : public eng::Component {
public:
    eng::Ref<AutoResetAfterShootFinish> _autoReset;
    bool Goal = false;   ///< set by goal detection, cleared when counted
    int goals = 0;       ///< goals counted so far
    int kicks = 0;       ///< decided kicks handed over so far

    void SetGoal(bool v) { Goal = v; }
    void GoalAudio() {}
    void MissGoalAudio() {}
    void SuccessCheck();

    void OnCreate() override;
};
