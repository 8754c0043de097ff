#pragma once
// Three bones of one arm (shoulder, elbow, hand), kept by the keeper for the
// replay recorder, which records and re-applies their local rotations.
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

struct ArmSystem {
    eng::Ref<eng::SceneObject> bone1; ///< upper arm
    eng::Ref<eng::SceneObject> bone2; ///< forearm
    eng::Ref<eng::SceneObject> bone3; ///< hand
};
