#pragma once
// What a contact callback receives.  Filled by the physics layer after a
// step and delivered once the step is over.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <vector>

namespace eng {

class SceneObject;
class Component;

struct ContactPoint {
    Vec3 point;   ///< world position, metres
    Vec3 normal;  ///< from the other collider towards this one
    float separation = 0; ///< metres, negative when penetrating
};

struct Contact {
    Ref<SceneObject> other;            ///< the object that was hit (null if destroyed since)
    Ref<Component> otherCollider;      ///< the collider component that was hit
    std::vector<ContactPoint> points;  ///< at least one for begin and stay
    Vec3 relativeVelocity{0};          ///< m/s
    bool isTrigger = false;            ///< one of the two colliders is a trigger
};

} // namespace eng
