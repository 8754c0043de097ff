#pragma once
// Ties the match's events to sound effects: the kick, the ball touching the
// keeper, and the end of each kick (a goal signal, stronger for the hard
// areas, with the crowd cheering; or the crowd groaning at a miss).
#include "engine/core/Component.h"
#include "match/GoalDetermine.h"

class SimpleSoundLogic : public eng::Component {
public:
    void OnStart() override;   // joins the three events
    void OnDestroy() override; // leaves them: the events are static and outlive the scene

    void OnShoot();
    void OnBallHitGK();
    void OnFinishShoot(bool isGoal, Area area);

private:
    bool subscribed_ = false;
};
