#pragma once
// The ball-target marker: during a kick, kept where the ball's current line of
// flight crosses the goal plane (clamped to x in [-5, 5], y in [0, 3]).  The
// goalkeeper reads the marker.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "match/GoalDetermine.h"

namespace eng { class SceneObject; }

class BallTarget : public eng::Component {
public:
    static inline thread_local eng::Shared<BallTarget> share;

    eng::Ref<eng::SceneObject> _ball;               ///< the ball
    eng::Ref<eng::SceneObject> _ballTarget;         ///< the marker this component moves (its own object)
    eng::Ref<eng::SceneObject> _ballTargetPrevious; ///< follows the ball's previous-step position
    eng::Ref<eng::SceneObject> _endPoint;           ///< goal plane: position and up direction
    eng::Ref<eng::Rigidbody> _ballRigidBody;        ///< taken at first activation
    eng::Vec3 _previousPos{0};
    bool _isShoot = false;

    void event_shoot();
    void shootFinish(bool isGoal, Area area);

    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;
};
