#pragma once
// The turn controller of the shooting mode: prepares a new turn (ball, slow
// motion, keeper dive, keeper, goal detection, wall, camera, in that order) and
// sets the keeper's starting difficulty.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class DemoShoot : public eng::Component {
public:
    static inline thread_local eng::Shared<DemoShoot> share;

    bool _isWallKick = false;  ///< the turns of this level are wall kicks
    int initialGKLevel = 0;    ///< keeper difficulty at the start of the match (scene value)

    bool IsWallKick() const { return _isWallKick; }
    /// Stores the flag and applies it to the wall (shown at the ball's spot when true).
    void SetIsWallKick(bool v);

    /// Prepares the next turn: a new random spot when `shouldRandomNewPos`, else the same spot.
    void Reset(bool shouldRandomNewPos);
    void OnClick_NewTurnRandomPosition() { Reset(true); }
    void OnClick_NewTurnSamePosition() { Reset(false); }

    void OnCreate() override;
    void OnStart() override;

private:
    eng::Routine SetLevelAfterFirstFrame();
};
