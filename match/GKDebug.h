#pragma once
// The keeper tuning panel: a level slider and a prediction-factor slider with
// their labels.  Its level handler is also how the match flow sets the
// keeper's difficulty: a fraction 0..1 mapped onto levels 0..13.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/LevelGK.h"

namespace eng::ui { class Text; class Slider; }

class GKDebug : public eng::Component {
public:
    eng::Ref<eng::ui::Text> _labelPredictFactor;
    eng::Ref<eng::ui::Slider> _sliderPredictFactor;
    eng::Ref<eng::ui::Text> _labelLevelGK;
    eng::Ref<eng::ui::Slider> _sliderLevelGK;

    /// Level = lerp(0, 13, val) truncated; does nothing without a GoalKeeperLevel.
    void onValueChanged_LevelGK(float val);
    /// Keeper's _predictFactor = lerp(1, 20, val) truncated.
    void onValueChange_PredictFactor(float val);
    void OnChangeGKLevel(LevelGK levelData, int level);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine StartUp();
};
