#pragma once
// What a save looks like, drawn on top of what happened: when the ball touches the
// keeper near his body he gathers it (a ball drawn in his hands, held to the chest,
// while the real ball goes on unseen); a touch at full stretch is a parry (the glove
// that met it flicks back at the wrist for a moment).  The visual follows the turn's
// outcome (a kick that still ends as a goal lets the real ball be seen again) and
// changes nothing of it: the ball's flight, the keeper's bones in every physics step,
// every event and every timing are as without this component.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "match/GoalDetermine.h"
#include <vector>

namespace eng { class SceneObject; class Renderer; class Transform; }

class GoalKeeperCatch : public eng::Component {
public:
    // ---- scene values ----
    float _catchDistance = 0.6f;  ///< m from the chest within which a touch is gathered in
    float _parryTime = 0.25f;     ///< s the glove's flick lasts
    float _parryAngle = 45;       ///< degrees the glove bends back at the wrist
    eng::Ref<eng::SceneObject> _heldBall;  ///< the ball drawn in the keeper's hands (hidden at rest)
    eng::Ref<eng::SceneObject> _chest, _handLeft, _handRight;  ///< the keeper's bones

    // ---- what is shown now (for tests and tools) ----
    bool holding() const { return holding_; }
    bool parrying() const { return parryLeft_ > 0; }

    void OnStart() override;
    void OnDestroy() override;
    void OnAfterFrame() override;

    void OnBallHitGK();
    void OnFinishShoot(bool isGoal, Area area);
    void OnNewTurn();

private:
    void Hold(bool on);
    eng::Routine RestoreAfterDrawing();
    bool holding_ = false;
    float parryLeft_ = 0;
    eng::Ref<eng::SceneObject> parryHand_;
    bool flicked_ = false;
    eng::Quat unflicked_{1, 0, 0, 0};
    std::vector<eng::Ref<eng::Renderer>> hidden_;  ///< the real ball's renderers while it is held
};
