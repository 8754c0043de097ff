#pragma once
// What a save looks like, drawn on top of what happened: when the ball touches the
// keeper near his body he gathers it (a ball drawn in his hands, held to the chest,
// while the real ball goes on unseen); a touch at full stretch is a parry (the arm that
// met it straightens towards the ball, the palm pushes it, and the arm follows through
// the way the ball leaves).  The visual follows the turn's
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
    float _parryTime = 0.35f;     ///< s the push lasts, from the touch to the arm back in its pose
    float _parryAngle = 45;       ///< degrees the palm bends back at the wrist as it pushes
    float _parryReach = 0.9f;     ///< most of the arm's own pose given over to the push (0..1)
    float _parryFollow = 0.5f;    ///< m the aim moves along the ball's way out as the arm follows it
    eng::Ref<eng::SceneObject> _heldBall;  ///< the ball drawn in the keeper's hands (hidden at rest)
    eng::Ref<eng::SceneObject> _chest, _handLeft, _handRight;  ///< the keeper's bones

    // ---- what is shown now (for tests and tools) ----
    bool holding() const { return holding_; }
    bool parrying() const { return parryLeft_ > 0; }
    eng::SceneObject* parryingHand() const { return parryLeft_ > 0 ? parryHand_.get() : nullptr; }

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
    void Push();
    eng::Ref<eng::SceneObject> parryHand_;
    eng::Vec3 parryAt_{0};  ///< where the ball met the glove
    eng::Vec3 parryShoulder_{0}; ///< the shoulder of that arm then
    eng::Vec3 parryOut_{0}; ///< the way the ball leaves (unit; zero until it is known)
    // The bones the push turns (upper arm, forearm, hand) and their poses before it, set
    // back after drawing.
    eng::Ref<eng::SceneObject> pushed_[3];
    eng::Quat unpushed_[3];
    bool flicked_ = false;
    std::vector<eng::Ref<eng::Renderer>> hidden_;  ///< the real ball's renderers while it is held
};
