/*
 * Connects the panel's slider, toggle and buttons to the shared GoalKeeperHorizontalFly. User
 * input comes in through the named operations and is passed on to that object; its two events come
 * back here and update the slider, the label and which buttons are visible. Without a
 * GoalKeeperHorizontalFly the inputs change nothing on the keeper, though the distance label still
 * follows the slider.
 */
#include "match/GKHorizontalFlyDebug.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/DebugFormat.h"
#include "match/GoalKeeperHorizontalFly.h"

namespace {
constexpr float kMaxDeltaDistance = 4.0f; // m at slider 1
void Show(const eng::Ref<eng::SceneObject>& o, bool on) {
    if (eng::SceneObject* p = o.get()) p->SetActive(on);
}
} // namespace

void GKHorizontalFlyDebug::OnCreate() {
    share = this;
    GoalKeeperHorizontalFly::EventChangeFlyDistance.Add(this, &GKHorizontalFlyDebug::OnChangeFlyDistance);
    GoalKeeperHorizontalFly::EventChangeIsAIControl.Add(this, &GKHorizontalFlyDebug::OnChangeIsAIControl);
    RegisterOperation("GKHorizontalFlyDebug.onValueChange_GKDeltaDistance",
                      std::function<void(float)>([this](float v) { onValueChange_GKDeltaDistance(v); }));
    RegisterOperation("GKHorizontalFlyDebug.OnToggle_BeGoalKeeper",
                      std::function<void(int)>([this](int v) { OnToggle_BeGoalKeeper(v != 0); }));
    RegisterOperation("GKHorizontalFlyDebug.OnClick_GKMoveLeft", std::function<void()>([this] { OnClick_GKMoveLeft(); }));
    RegisterOperation("GKHorizontalFlyDebug.OnClick_GKMoveRight",
                      std::function<void()>([this] { OnClick_GKMoveRight(); }));
}

// Takes back both subscriptions made in OnCreate, so the events no longer call a destroyed panel.
void GKHorizontalFlyDebug::OnDestroy() {
    GoalKeeperHorizontalFly::EventChangeFlyDistance.Remove(this, &GKHorizontalFlyDebug::OnChangeFlyDistance);
    GoalKeeperHorizontalFly::EventChangeIsAIControl.Remove(this, &GKHorizontalFlyDebug::OnChangeIsAIControl);
}

void GKHorizontalFlyDebug::OnChangeFlyDistance(float val) {
    // Only the slider follows; its handler is not run, so a level's distance beyond
    // the slider's 4 m is never cut back to 4 m by the panel.
    if (eng::ui::Slider* s = _sliderGKDeltaDistance.get()) s->SetValue(val, false);
    // The label follows the new distance as the slider's handler would show it.
    const GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share;
    // Prefers the distance the keeper really uses. Only without a keeper is it worked out from the
    // fraction: 0.5 shows as 2 m.
    if (eng::ui::Text* t = _labelGKDeltaDistance.get())
        t->text = debugformat::Shortest(fly ? fly->_deltaDistance : val * kMaxDeltaDistance);
}

void GKHorizontalFlyDebug::OnChangeIsAIControl(bool val) {
    Show(_buttonGKLeft, !val);
    Show(_buttonGKRight, !val);
    Show(_buttonShoot, val);
}

// Sets the distance directly and shows the same number, so a slider at 0.25 gives a reach of 1 m
// in both places.
void GKHorizontalFlyDebug::onValueChange_GKDeltaDistance(float val) {
    const float d = eng::Lerp(0, kMaxDeltaDistance, val);
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->_deltaDistance = d;
    if (eng::ui::Text* t = _labelGKDeltaDistance.get()) t->text = debugformat::Shortest(d);
}

void GKHorizontalFlyDebug::OnToggle_BeGoalKeeper(bool val) {
    // The meaning flips here: the toggle says the user keeps goal, while IsAIControl takes true
    // for a computer keeper. The buttons are not touched here but in OnChangeIsAIControl.
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->IsAIControl(!val);
}

void GKHorizontalFlyDebug::OnClick_GKMoveLeft() {
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->MoveGKToLeft();
}

void GKHorizontalFlyDebug::OnClick_GKMoveRight() {
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->MoveGKToRight();
}
