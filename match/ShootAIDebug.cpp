/*
 * Connects a tuning panel to the shared computer kick in both directions. Slider, popup and button
 * operations registered in OnCreate write straight into the fields of ShootAI::shareAI, and the
 * test button then hands those stored values to shoot. In the other direction, ShootAI's bend
 * event moves the curve slider and its label. The kick is looked up on each call: the plain
 * setters skip a missing one silently, while the handlers that also update a label assert.
 */
#include "match/ShootAIDebug.h"
#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/DebugFormat.h"
#include "match/ShootAI.h"

namespace {
constexpr float kYMin = 0.145f, kYMiddleMax = 4.3f, kYEndMax = 3.5f; // m
} // namespace

void ShootAIDebug::OnCreate() {
    // Wraps a member function taking a float as a named operation; the inner lambda copies `m`,
    // because `opf` and its arguments are gone by the time a slider moves.
    auto opf = [this](const char* name, void (ShootAIDebug::*m)(float)) {
        RegisterOperation(std::string("ShootAIDebug.") + name,
                          std::function<void(float)>([this, m](float v) { (this->*m)(v); }));
    };
    opf("onChange_CurveLevel", &ShootAIDebug::onChange_CurveLevel);
    opf("onChange_Difficulty", &ShootAIDebug::onChange_Difficulty);
    opf("onChange_yMiddle", &ShootAIDebug::onChange_yMiddle);
    opf("onChange_yEnd", &ShootAIDebug::onChange_yEnd);
    RegisterOperation("ShootAIDebug.onValueChanged_PopupShootDirection",
                      std::function<void(int)>([this](int v) { onValueChanged_PopupShootDirection(v); }));
    RegisterOperation("ShootAIDebug.onChange_TestForceGKAI",
                      std::function<void(int)>([this](int v) { onChange_TestForceGKAI(v != 0); }));
    RegisterOperation("ShootAIDebug.OnClick_Shoot", std::function<void()>([this] { OnClick_Shoot(); }));
}

void ShootAIDebug::OnStart() { ShootAI::EventChangeCurveRange.Add(this, &ShootAIDebug::onChange_CurveRange); }

// The event is static and outlives the panel, so the listener added in OnStart has to be taken off
// here.
void ShootAIDebug::OnDestroy() { ShootAI::EventChangeCurveRange.Remove(this, &ShootAIDebug::onChange_CurveRange); }

void ShootAIDebug::onChange_CurveRange(float val) {
    eng::ui::Slider* s = _sliderCurveRange.get();
    ShootAI* ai = ShootAI::shareAI;
    if (!FK_ASSERT(s && ai, "the computer kick's panel has its curve slider and its scene a computer kick")) return;
    const float span = ai->_maxRight - ai->_maxLeft;
    // Inverse of a Lerp over the bend limits: with -3.5 and 3.5, a bend of 1.75 gives 5.25 / 7 =
    // 0.75. Equal limits would divide by zero, so the slider then rests in the middle.
    s->SetValue(span != 0 ? (val - ai->_maxLeft) / span : 0.5f, false);
    if (eng::ui::Text* t = _labelCurve.get()) t->text = debugformat::FourDecimals(val);
}

void ShootAIDebug::onValueChanged_PopupShootDirection(int val) {
    if (ShootAI* ai = ShootAI::shareAI)
        ai->_shootDirection = val == 0 ? Direction::Left : val == 1 ? Direction::Right : Direction::Both;
}

void ShootAIDebug::onChange_CurveLevel(float val) {
    if (ShootAI* ai = ShootAI::shareAI) ai->_curveLevel = val;
}

void ShootAIDebug::onChange_Difficulty(float val) {
    if (ShootAI* ai = ShootAI::shareAI) ai->_difficulty = val;
}

void ShootAIDebug::onChange_TestForceGKAI(bool val) {
    if (ShootAI* ai = ShootAI::shareAI) ai->willBeShootByUser = val;
}

void ShootAIDebug::onChange_yMiddle(float val) {
    ShootAI* ai = ShootAI::shareAI;
    if (!FK_ASSERT(ai, "the computer kick's panel lives in a match scene with its computer kick")) return;
    // The slider's 0..1 becomes metres: 0.5 gives 0.145 + 0.5 * 4.155 = 2.2225.
    ai->yMiddle = eng::Lerp(kYMin, kYMiddleMax, val);
    if (eng::ui::Text* t = _labelYMiddle.get()) t->text = debugformat::Shortest(ai->yMiddle);
}

void ShootAIDebug::onChange_yEnd(float val) {
    ShootAI* ai = ShootAI::shareAI;
    if (!FK_ASSERT(ai, "the computer kick's panel lives in a match scene with its computer kick")) return;
    ai->yEnd = eng::Lerp(kYMin, kYEndMax, val);
    if (eng::ui::Text* t = _labelYEnd.get()) t->text = debugformat::Shortest(ai->yEnd);
}

void ShootAIDebug::OnClick_Shoot() {
    // The duel's own kicks pass Direction::Both and SimpleMatchLogic's levels instead, so the
    // panel's side, bend and difficulty don't steer those.
    if (ShootAI* ai = ShootAI::shareAI) ai->shoot(ai->_shootDirection, ai->_curveLevel, ai->_difficulty);
}
