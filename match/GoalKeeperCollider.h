#pragma once
// On each collider of the keeper's body (the colliders hang on the bones): hands
// the ball's contacts to the keeper, which owns the touch rules.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class GoalKeeper;

class GoalKeeperCollider : public eng::Component {
public:
    eng::Ref<GoalKeeper> _goalKeeper;
    void OnContactEnter(const eng::Contact& c) override;
};
