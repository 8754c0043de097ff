#pragma once
// A wall player's jump at the kick: when the ball is launched while he stands in the
// wall, he jumps so that he is highest about when the ball reaches the wall (his
// distance ahead of the ball over the kick's forward speed), and lands back in his
// stance.  Only a look: the animation lifts his bones, while his own object, which
// carries the wall's collider, stays where the wall put it; the wall's picks, places
// and timings are the wall's own.  A new turn cancels a jump still to come and puts
// him back in his stance.
#include "engine/core/Component.h"

class WallJump : public eng::Component {
public:
    /// s from the start of the jump to its highest point (the "wall_jump" clip's).
    float peakTime = 0.4f;

    void OnStart() override;   // joins the kick events
    void OnFrame() override;   // starts a jump whose time has come
    void OnDestroy() override; // leaves them: they are static and outlive the scene

    void OnShoot();
    void OnNewTurn();

    /// s of game time until the jump starts (negative when none is to come).
    float pending() const { return wait_; }

private:
    void Jump();
    bool subscribed_ = false;
    float wait_ = -1;
};
