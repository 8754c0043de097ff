#pragma once
// A second, invisible keeper figure used only for measuring: its animator gets
// the keeper's blend parameters and holds the dive's end pose, so its current
// state's length is the dive length and its hand points show the hands' reach.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class GoalKeeperClone : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeperClone> share;

    eng::Ref<eng::SceneObject> _pointLeft;   ///< on the clone's left hand
    eng::Ref<eng::SceneObject> _pointRight;  ///< on the clone's right hand
    float nearDistanceLeft = 0;   ///< |_pointLeft.x - clone.x|, m, each physics step
    float nearDistanceRight = 0;

    void OnCreate() override;
    void OnPhysicsStep() override;
    /// Recomputes the two reach distances from the hand points now.
    void Measure();
};
