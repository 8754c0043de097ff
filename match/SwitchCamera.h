#pragma once
// Shows the front (main) or the back camera; with the back camera the keeper's
// materials, the net and the wall turn see-through so the ball stays visible.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include <memory>

namespace eng { class SceneObject; }

class SwitchCamera : public eng::Component {
public:
    static inline thread_local eng::Shared<SwitchCamera> share;

    eng::Ref<eng::SceneObject> _cameraFront, _cameraBack;
    bool _isFront = true;
    std::shared_ptr<eng::Material> _matGK1, _matGK2, _matGK3, _matNetGoal;

    bool IsFront() const { return _isFront; }
    void SetIsFront(bool v);
    void OnToggle_BeGoalKeeper(bool val) { SetIsFront(!val); }
    void onValueChange_FrontCamera(bool val) { SetIsFront(val); }

    void OnCreate() override;
};
