#pragma once
// Tuning panel of the computer shooter: aiming side, bend strength, aim
// difficulty, the planner's height fields, a test kick, and the bend of the
// last kick shown against its limits.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng::ui { class Slider; class Text; }

class ShootAIDebug : public eng::Component {
public:
    eng::Ref<eng::ui::Text> _labelCurve, _labelYMiddle, _labelYEnd;
    eng::Ref<eng::ui::Slider> _sliderCurveRange;

    /// The bend of a new AI kick, placed on the slider between the kick's limits.
    void onChange_CurveRange(float val);
    /// 0 Left, 1 Right, anything else Both.
    void onValueChanged_PopupShootDirection(int val);
    void onChange_CurveLevel(float val);
    void onChange_Difficulty(float val);
    void onChange_TestForceGKAI(bool val);
    void onChange_yMiddle(float val);
    void onChange_yEnd(float val);
    void OnClick_Shoot();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
};
