#pragma once
// Turns its object towards a target after every frame (smoothly by default).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }

class SmoothLookAt : public eng::Component {
public:
    eng::Ref<eng::SceneObject> target; ///< none allowed
    float damping = 6;
    bool smooth = true;

    void OnAfterFrame() override;
};
