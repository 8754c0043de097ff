#pragma once
// Keeper tuning panel: the sideways dive's extra reach, playing as the keeper,
// and the human keeper's step controls, shown only while the user keeps goal.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng { class SceneObject; }
namespace eng::ui { class Slider; class Text; }

class GKHorizontalFlyDebug : public eng::Component {
public:
    static inline thread_local eng::Shared<GKHorizontalFlyDebug> share;

    eng::Ref<eng::ui::Slider> _sliderGKDeltaDistance;
    eng::Ref<eng::ui::Text> _labelGKDeltaDistance;
    eng::Ref<eng::SceneObject> _buttonGKLeft, _buttonGKRight, _buttonShoot;

    /// A level's slide distance, as a quarter of it: the slider follows (0..1 for 0..4 m).
    void OnChangeFlyDistance(float val);
    /// Computer keeper (true): the step buttons hide and the kick button shows; human: the reverse.
    void OnChangeIsAIControl(bool val);
    /// The dive's extra reach = lerp(0, 4, val) m.
    void onValueChange_GKDeltaDistance(float val);
    /// True makes the user the keeper.
    void OnToggle_BeGoalKeeper(bool val);
    void OnClick_GKMoveLeft();
    void OnClick_GKMoveRight();

    void OnCreate() override;
    void OnDestroy() override;
};
