/*
 * Keeps a set of sliders and labels in step with the shared kick. The handlers with an underscore
 * after OnChange run when a slider moves and turn its 0..1 into the kick's own units; those
 * without one listen to the kick's events and turn its values back into slider positions. The
 * speed and control limit labels are written from the kick's stored fields, so both directions
 * share the same Show methods. Contact sounds arrive through the same event subscription but touch
 * neither sliders nor kick.
 */
#include "match/ShootDebug.h"
#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "match/DebugFormat.h"
#include "match/Shoot.h"
#include "match/SoundManager.h"
#include <cmath>

namespace {
constexpr float kNearestSpot = -16.5f; // m, the spot at slider 0
constexpr float kMaxControlLimit = 10.0f;
constexpr float kStartSpot = 0.5f;     // both spot sliders at start-up
} // namespace

void ShootDebug::OnCreate() {
    // Only slider operations are registered here; the handlers for the kick's own events are
    // attached in OnStart.
    auto op = [this](const char* name, void (ShootDebug::*m)(float)) {
        RegisterOperation(std::string("ShootDebug.") + name, std::function<void(float)>([this, m](float v) { (this->*m)(v); }));
    };
    op("OnChange_SlideSpeedZ", &ShootDebug::OnChange_SlideSpeedZ);
    op("OnChange_SliderBallZ", &ShootDebug::OnChange_SliderBallZ);
    op("OnChange_SliderBallX", &ShootDebug::OnChange_SliderBallX);
    op("OnChange_SliderBallControlLimit", &ShootDebug::OnChange_SliderBallControlLimit);
}

void ShootDebug::OnStart() {
    Shoot::EventChangeSpeedZ.Add(this, &ShootDebug::OnChangeSpeedZ);
    Shoot::EventChangeBallZ.Add(this, &ShootDebug::OnChangeBallZ);
    Shoot::EventChangeBallX.Add(this, &ShootDebug::OnChangeBallX);
    Shoot::EventChangeBallLimit.Add(this, &ShootDebug::OnChangeBallControlLimit);
    Shoot::EventBallContact.Add(this, &ShootDebug::OnBallContact);
    // The spot sliders start in the middle without writing the kick's spot: a level that
    // keeps its spot must bring the ball back where it was, not to the panel's z -20, x 0.
    // The spot follows the sliders once a tester moves them.
    if (eng::ui::Slider* s = _sliderBallZ.get()) s->SetValue(kStartSpot, false);
    if (eng::ui::Slider* s = _sliderBallX.get()) s->SetValue(kStartSpot, false);
    // The labels show the kick as it stands.
    ShowSpeed();
    ShowControlLimit();
    if (Shoot* k = Shoot::share) {
        // Spots before the goal have negative z, so the sign is turned to show a distance: z -20
        // is shown as 20 m.
        if (eng::ui::Text* t = _labelBallZ.get()) t->text = debugformat::TwoDigitsTwoDecimals(-k->_ballPostitionZ) + "m";
        if (eng::ui::Text* t = _labelBallX.get()) t->text = debugformat::TwoDigitsTwoDecimals(k->_ballPostitionX) + "m";
    }
}

// Mirrors OnStart pair by pair: the events are static and outlive this panel, so a listener added
// there needs its Remove here.
void ShootDebug::OnDestroy() {
    Shoot::EventChangeSpeedZ.Remove(this, &ShootDebug::OnChangeSpeedZ);
    Shoot::EventChangeBallZ.Remove(this, &ShootDebug::OnChangeBallZ);
    Shoot::EventChangeBallX.Remove(this, &ShootDebug::OnChangeBallX);
    Shoot::EventChangeBallLimit.Remove(this, &ShootDebug::OnChangeBallControlLimit);
    Shoot::EventBallContact.Remove(this, &ShootDebug::OnBallContact);
}

// The label shows the kick's field, not a handler's argument, so the field must be written before
// this is called. A missing label or kick leaves the text as it was.
void ShootDebug::ShowSpeed() {
    Shoot* s = Shoot::share;
    if (eng::ui::Text* t = _labelSpeedZ.get(); t && s) t->text = debugformat::TwoDigitsTwoDecimals(s->_zVelocity) + "m";
}

void ShootDebug::ShowControlLimit() {
    Shoot* s = Shoot::share;
    if (eng::ui::Text* t = _labelBallControlLimit.get(); t && s) t->text = debugformat::Shortest(s->_ballControlLimit);
}

void ShootDebug::OnChangeSpeedZ(float val) {
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the kick's tuning panel lives in a match scene with its kick")) return;
    if (eng::ui::Slider* sl = _sliderVelocityZ.get()) {
        // Places the speed between the kick's limits: with limits of 20 and 40, a speed of 25
        // gives 5 / 20 = 0.25. Equal limits put the slider at 0 instead of dividing by zero.
        const float span = s->_speedMax - s->_speedMin;
        sl->SetValue(span != 0 ? (val - s->_speedMin) / span : 0.0f, false);
    }
    ShowSpeed();
}

void ShootDebug::OnChange_SlideSpeedZ(float val) {
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the kick's tuning panel lives in a match scene with its kick")) return;
    // The reverse of OnChangeSpeedZ: with limits of 20 and 40, a slider at 0.25 stores 25.
    s->_zVelocity = eng::Lerp(s->_speedMin, s->_speedMax, val);
    ShowSpeed();
}

void ShootDebug::OnChange_SliderBallZ(float val) {
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the kick's tuning panel lives in a match scene with its kick")) return;
    // Truncation leaves whole metres, so an interpolated 22.7 becomes z -22. The spot at -16.5 has
    // a fraction and could not come out of that, which is why slider 0 is handled on its own.
    s->_ballPostitionZ = val == 0 ? kNearestSpot : -std::trunc(eng::Lerp(s->_distanceMinZ, s->_distanceMaxZ, val));
    if (eng::ui::Text* t = _labelBallZ.get()) t->text = debugformat::TwoDigitsTwoDecimals(-s->_ballPostitionZ) + "m";
}

void ShootDebug::OnChange_SliderBallX(float val) {
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the kick's tuning panel lives in a match scene with its kick")) return;
    // Truncation goes towards zero on both sides: 3.6 becomes 3 and -3.6 becomes -3, so everything
    // strictly between -1 and 1 lands on the centre line.
    s->_ballPostitionX = std::trunc(eng::Lerp(s->_distanceMinX, s->_distanceMaxX, val));
    if (eng::ui::Text* t = _labelBallX.get()) t->text = debugformat::TwoDigitsTwoDecimals(s->_ballPostitionX) + "m";
}

void ShootDebug::OnChangeBallControlLimit(float val) {
    // The limit's scale starts at 0, so a plain division is enough: a limit of 4 puts the slider
    // at 0.4.
    if (eng::ui::Slider* sl = _sliderBallControlLimit.get()) sl->SetValue(val / kMaxControlLimit, false);
    ShowControlLimit();
}

void ShootDebug::OnChange_SliderBallControlLimit(float val) {
    Shoot* s = Shoot::share;
    if (!FK_ASSERT(s, "the kick's tuning panel lives in a match scene with its kick")) return;
    // Stored in whole steps: 0.47 gives 4.7 and so 4, and 10 needs the slider at its end.
    // ShootRecord derives its stopping line from this field when the next turn is prepared, so a
    // change made during a turn reaches the recorder one turn later.
    s->_ballControlLimit = std::trunc(eng::Lerp(0, kMaxControlLimit, val));
    ShowControlLimit();
}

// Needs both the sound manager and the object that was hit; without either the contact passes
// silently. Posts and bar are answered by SimpleSoundLogic, which listens to the same event.
void ShootDebug::OnBallContact(const eng::Contact& c) {
    SoundManager* sm = SoundManager::share;
    eng::SceneObject* other = c.other.get();
    if (!sm || !other) return;
    if (other->CompareTag("Wall")) sm->playSoundSFX(SOUND_NAME::Ball_Hit_Player_Wall);
    else if (other->CompareTag("Net")) sm->playSoundSFX(SOUND_NAME::Ball_Hit_Net);
}
