#pragma once
// Ties the match's events to sound effects: the kick, the ball touching the
// keeper, and the end of each kick (a goal signal, stronger for the hard areas,
// with the crowd's roar; or the crowd groaning at a miss).  Around them the
// crowd reacts: a rising "ooh" when a shot nears the goal on target or strikes
// the frame, applause when the keeper has saved it, and the referee's whistle
// each time the ball is placed for a kick.
#include "engine/core/Component.h"
#include "match/GoalDetermine.h"

namespace eng { struct Contact; }

class SimpleSoundLogic : public eng::Component {
public:
    // ---- tuning (metres of the match frame) ----
    float oohDistance = 9.f;   ///< how far before the goal line a shot near the goal draws the "ooh"
    float oohHalfWidth = 4.9f; ///< |x| of the crossing point still near the goal (posts at 3.66)
    float oohHeight = 3.3f;    ///< y of the crossing point still near the goal (bar at 2.44)

    void OnStart() override;   // joins the events; the first whistle
    void OnFrame() override;   // the "ooh" as a shot nears the goal
    void OnDestroy() override; // leaves them: the events are static and outlive the scene

    void OnShoot();
    void OnBallHitGK();
    void OnFinishShoot(bool isGoal, Area area);
    void OnBallContact(const eng::Contact& c);
    void OnNewTurn();

private:
    bool subscribed_ = false;
    bool inFlight_ = false;      // from the kick to its end
    bool oohed_ = false;         // the crowd has drawn its breath for this kick
    bool frameHit_ = false;      // the ball has struck the frame this kick
    bool keeperTouched_ = false; // the keeper got to the ball this kick
};
