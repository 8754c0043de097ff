#pragma once
// Keeper mode: the user keeps goal and the computer takes every kick,
// `shootAfter` seconds after each new turn.
#include "engine/core/Component.h"

class DemoGoalKeeper : public eng::Component {
public:
    float shootAfter = 1.5f;      ///< s from a new turn to the kick
    bool forceGKAtInit = true;    ///< the user keeps goal from the start (and the kicks are on)

    bool AutoShoot() const { return _autoShoot; }
    void SetAutoShoot(bool v) { _autoShoot = v; }

    /// A new turn: schedules a kick.  Kicks scheduled earlier stay pending.
    void OnNewTurn();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine StartUp();
    bool _autoShoot = false;
};
