/*
 * Maps slider fractions from 0 to 1 onto a whole keeper level and a whole prediction factor, and
 * writes the truncated numbers to the labels. Control runs both ways: a slider handler pushes a
 * value into the shared level or keeper object, while a level change raised elsewhere comes back
 * through the static event and moves the slider and label.
 */
#include "match/GKDebug.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperLevel.h"
#include <algorithm>
#include <string>

void GKDebug::OnCreate() {
    RegisterOperation("GKDebug.onValueChanged_LevelGK", std::function<void(float)>([this](float v) { onValueChanged_LevelGK(v); }));
    RegisterOperation("GKDebug.onValueChange_PredictFactor",
                      std::function<void(float)>([this](float v) { onValueChange_PredictFactor(v); }));
}

void GKDebug::OnStart() { StartRoutine(StartUp()); }

eng::Routine GKDebug::StartUp() {
    co_await eng::EndOfFrame();
    // Subscribing after the first frame's end means level changes raised during that frame do not
    // reach the panel.
    GoalKeeperLevel::EventChangeLevel.Add(this, &GKDebug::OnChangeGKLevel);
    if (auto* s = _sliderPredictFactor.get()) s->SetValue(0);
    if (auto* s = _sliderLevelGK.get()) {
        // Without a level object the divisor falls back to the last level index, so the fraction
        // keeps the same scale.
        const int max = GoalKeeperLevel::share ? GoalKeeperLevel::share->getMaxLevel() : GoalKeeperLevel::kLevelCount - 1;
        s->SetValue(2.0f / static_cast<float>(max));
    }
}

void GKDebug::OnDestroy() { GoalKeeperLevel::EventChangeLevel.Remove(this, &GKDebug::OnChangeGKLevel); }

void GKDebug::onValueChanged_LevelGK(float val) {
    GoalKeeperLevel* lv = GoalKeeperLevel::share.get();
    if (!lv) return; // the levels went before the panel (a scene being torn down): nothing to set
    // Single-precision lerp, truncated: 0.2 -> 2, 0.25 and 0.3 -> 3, 1 -> 13.
    const float t = std::clamp(val, 0.0f, 1.0f);
    const float f = 0.0f + (static_cast<float>(lv->getMaxLevel()) - 0.0f) * t;
    const int level = static_cast<int>(f);
    lv->setLevel(level);
    if (auto* l = _labelLevelGK.get()) l->text = std::to_string(level);
}

void GKDebug::onValueChange_PredictFactor(float val) {
    const float t = std::clamp(val, 0.0f, 1.0f);
    // Truncation makes 0.5 give 1 + 9.5 = 10.5, hence 10; the full 20 needs the slider at its end.
    const int factor = static_cast<int>(1.0f + (20.0f - 1.0f) * t);
    if (GoalKeeper* gk = GoalKeeper::share.get()) gk->_predictFactor = static_cast<float>(factor);
    if (auto* l = _labelPredictFactor.get()) l->text = std::to_string(factor);
}

void GKDebug::OnChangeGKLevel(LevelGK, int level) {
    const int max = GoalKeeperLevel::share ? GoalKeeperLevel::share->getMaxLevel() : GoalKeeperLevel::kLevelCount - 1;
    if (auto* s = _sliderLevelGK.get()) s->SetValue(static_cast<float>(level) / static_cast<float>(max));
    if (auto* l = _labelLevelGK.get()) l->text = std::to_string(level);
}
