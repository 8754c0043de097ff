#pragma once
// The automatic hand-over: `resetAfter` seconds (game time) after each decided
// kick it calls SuccessCheck of the in-match flow; a new turn prepared before then
// cancels it.
#include "engine/core/Component.h"
#include "match/GoalDetermine.h"
#include <functional>

class AutoResetAfterShootFinish : public eng::Component {
public:
    float resetAfter = 1.5f;   ///< seconds from the decision to the hand-over

    bool RandomNewPos() const { return _randomNewPos; }
    void SetRandomNewPos(bool v) { _randomNewPos = v; }

    void OnShootFinished(bool isGoal, Area area);
    void OnNewTurn();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool _randomNewPos = false;
    std::function<void()> _task; ///< shared by every hand-over
};
