#pragma once
// Demonstration mode: the computer takes every kick against the computer
// keeper, `shootAfter` seconds after each new turn.
#include "engine/core/Component.h"

class DemoShootAI : public eng::Component {
public:
    bool forceShootByAI = true;   ///< start with the automatic kicks on
    float shootAfter = 1.5f;      ///< s from a new turn to the kick

    bool AutoShoot() const { return _autoShoot; }
    void SetAutoShoot(bool v) { _autoShoot = v; }

    /// A new turn: drops a kick still pending, then schedules the next one.
    void OnNewTurn();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine StartUp();
    bool _autoShoot = false;
};
