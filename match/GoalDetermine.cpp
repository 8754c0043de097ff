/*
 * Arms a watch when a kick is raised, then samples the ball each frame and sorts it into one of
 * three cases: beyond the line, not approaching it, or approaching it. Each case has its own
 * timer, and the first to run past the limit decides a miss, while a ball inside the goal box
 * decides a goal at once. Either decision disarms the watch before raising the finish event. A
 * goal also starts tweens that call back into this component by the names bound at creation.
 */
#include "match/GoalDetermine.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "match/MatchFlow.h"
#include "match/Shoot.h"
#include <cmath>

using eng::Vec3;

namespace {
constexpr float kMissAfter = 1.0f;        // s in one miss situation before a miss is decided
constexpr float kWideTolerance = 10.0f;   // m of |x| allowed while the ball is fast
constexpr float kSlowTolerance = 4.0f;    // while speed^2 < kSlowSpeed2
constexpr float kSlowSpeed2 = 2.0f;
constexpr float kStalledSpeed2 = 0.3f;    // below: no tolerance at all
// A quarter-strength start would be 0.25; this is about 0.196 on the 0 to 1 alpha scale.
constexpr float kFlashAlpha = 50.0f / 255.0f;

// Reads the tint and writes it back with only its alpha changed, so the colour itself survives. A
// null material is ignored.
void SetTintAlpha(const std::shared_ptr<eng::Material>& m, float a) {
    if (!m) return;
    eng::Vec4 c = m->GetColor("_TintColor");
    c.w = a;
    m->SetColor("_TintColor", c);
}
} // namespace

// The bound strings must match the "onupdate" and "oncomplete" names used by the tweens below, and
// must be in place before the first goal starts them.
void GoalDetermine::OnCreate() {
    share = this;
    if (_goalSuccessIcon) _goalSuccessIcon->SetActive(false);
    eng::Tween::Bind(this, "onUpdateColor", std::function<void(float)>([this](float v) { onUpdateColor(v); }));
    eng::Tween::Bind(this, "complete1", std::function<void()>([this] { complete1(); }));
    eng::Tween::Bind(this, "onUpdateFlashing", std::function<void(float)>([this](float v) { onUpdateFlashing(v); }));
    eng::Tween::Bind(this, "completeFlashing", std::function<void()>([this] { completeFlashing(); }));
    eng::Tween::Bind(this, "animationFinished", std::function<void()>([this] { animationFinished(); }));
}

// The ball pointer is taken once and not owned. If there is no kick object at this point it stays
// null, and the assertion in OnFrame stops the watch from being evaluated.
void GoalDetermine::OnStart() {
    if (Shoot* s = Shoot::share) _ball = &s->transform();
    Shoot::EventShoot.Add(this, &GoalDetermine::eventShoot);
}

void GoalDetermine::OnDestroy() { Shoot::EventShoot.Remove(this, &GoalDetermine::eventShoot); }

void GoalDetermine::eventShoot() {
    _count1 = _count2 = _count3 = 0;
    _goalCheck = true;
    // Both samples start at the ball's spot, so the first watched frame measures movement from
    // there and not from the previous kick.
    _posPrev = _posCur = _ball ? _ball->position() : Vec3(0);
    _poleArea = Area::None;
}

// Contacts count only while a kick is being watched. A later contact replaces an earlier one, so
// Goal() sees the last.
void GoalDetermine::hitPole(Area poleArea, const Vec3& contactPoint) {
    if (!_goalCheck) return;
    _poleArea = poleArea;
    _contactPointWithPole = contactPoint;
}

// Drops the watch without a decision: no finish event is raised for that kick.
void GoalDetermine::reset() { _goalCheck = false; }

void GoalDetermine::OnFrame() {
    if (!_goalCheck) return;
    if (!FK_ASSERT(_ball, "goal detection watches the kick's ball (a match scene has its kick)")) return;
    const float dt = eng::Time::deltaTime();
    _posPrev = _posCur;
    _posCur = _ball->position();
    const Vec3 p = _posCur;

    if (p.z >= _pointDown->transform().position().z) {
        // Beyond the line: inside the box is a goal, outside for long enough a miss.
        if (p.z <= _pointBack->transform().position().z && p.x < _pointRight->transform().position().x &&
            p.x > _pointLeft->transform().position().x && p.y < _pointUp->transform().position().y && p.y > 0) {
            Goal();
        } else {
            // This timer is not cleared if the ball comes back in front of the line, so separate
            // spells beyond it add up within one kick.
            _count1 += dt;
            if (_count1 > kMissAfter) Miss();
        }
        return;
    }

    // Equality counts as not approaching, so a ball at rest runs this timer too. One approaching
    // frame clears it again.
    if (_posCur.z <= _posPrev.z) {
        // Not approaching the line (stopped, or rolling back from the wall or the keeper).
        _count2 += dt;
        if (_count2 > kMissAfter) Miss();
        return;
    }

    _count2 = 0;
    float speed2 = 0;
    if (Shoot* s = Shoot::share; s && s->_ball) {
        const Vec3 v = s->_ball->velocity();
        speed2 = glm::dot(v, v);
    }
    // The checks run from wide to narrow so the strictest one wins. They compare squared speed:
    // 2.0 is about 1.41 m/s and 0.3 about 0.55 m/s. A ball at x = 5 with squared speed 1.5 gets a
    // tolerance of 4 and counts as wide; at squared speed 9 it would get 10 and not.
    _distance = kWideTolerance;
    if (speed2 < kSlowSpeed2) _distance = kSlowTolerance;
    if (speed2 < kStalledSpeed2) _distance = 0;
    if (std::abs(p.x) <= _distance) {
        // Outside the tolerance, time builds up only while the ball drifts further out or has
        // stalled. A ball curving back towards the middle clears the timer, so it keeps its chance
        // to score.
        _count3 = 0;
    } else if (std::abs(p.x) > std::abs(_posPrev.x) || speed2 < kStalledSpeed2) {
        _count3 += dt;
        if (_count3 > kMissAfter) Miss();
    } else {
        _count3 = 0;
    }
}

void GoalDetermine::Goal() {
    _count1 = 0;
    // Cleared before the effects and the event, so a listener that starts another kick does not
    // have its new watch switched off here.
    _goalCheck = false;
    // After a pole contact the icon appears at the contact point, otherwise at the ball's latest
    // sample.
    const Vec3 where = _poleArea != Area::None ? _contactPointWithPole : _posCur;
    setGoalSuccesIcon(Area::Normal, where);
    EventFinishShoot(true, Area::Normal);
}

void GoalDetermine::Miss() {
    _goalCheck = false;
    EventFinishShoot(false, Area::None);
    MatchFlow::MissGoalAudio();
}

void GoalDetermine::SetIconAlpha(float a) {
    if (!FK_ASSERT(_goalSuccessIcon, "the match scene gives goal detection its goal icon")) return;
    if (auto* r = _goalSuccessIcon->GetComponent<eng::Renderer>()) SetTintAlpha(r->sharedMaterial(), a);
}

void GoalDetermine::setGoalSuccesIcon(Area area, const Vec3& position) {
    if (_goalSuccessIcon) {
        _goalSuccessIcon->SetActive(true);
        _goalSuccessIcon->transform().SetPosition(position);
    }
    eng::Log("GOallllllllllllllllllllll");
    MatchFlow::SetGoal(true);
    MatchFlow::GoalAudio();
    if (_matCenter)
        _matCenter->SetMainTexture(area == Area::None || area == Area::Normal ? _centerNormal : _centerCritical);

    if (_goalSuccessIcon) {
        // The scale is set back to 0.6 on each goal because the previous tween left it at 0.9. The
        // tween runs on the icon, so its completion has to be directed to this object, where
        // "animationFinished" is bound.
        _goalSuccessIcon->transform().SetLocalScale(Vec3(0.6f, 0.6f, 1));
        eng::Tween::PropertyTo(_goalSuccessIcon.get(), eng::TweenArgs()
            ("localScale", Vec3(0.9f, 0.9f, 1))("time", 1.0f)("easetype", eng::EaseType::Linear)
            ("looptype", eng::LoopType::Restart)("loops", 1)
            ("oncomplete", "animationFinished")("oncompletetarget", &object()));
    }
    SetIconAlpha(0.5f);
    // The fade in takes 0.5 s and complete1() fades out for another 0.5 s. Together they last as
    // long as the 1 s scale tween, so the icon is transparent when it is hidden.
    eng::Tween::ValueTo(&object(), eng::TweenArgs()
        ("time", 0.5f)("from", 0.5f)("to", 1.0f)("easetype", eng::EaseType::EaseInCubic)
        ("onupdate", "onUpdateColor")("oncomplete", "complete1"));
    flashingHighScoreAreas();
}

void GoalDetermine::complete1() {
    eng::Tween::ValueTo(&object(), eng::TweenArgs()
        ("time", 0.5f)("from", 1.0f)("to", 0.0f)("easetype", eng::EaseType::EaseOutCubic)
        ("onupdate", "onUpdateColor"));
}

void GoalDetermine::onUpdateColor(float val) { SetIconAlpha(val); }

void GoalDetermine::animationFinished() {
    if (_goalSuccessIcon) _goalSuccessIcon->SetActive(false);
}

void GoalDetermine::flashingHighScoreAreas() {
    for (auto* r : {_effectTop.get(), _effectLeft.get(), _effectRight.get(), _effectCornerLeft.get(),
                    _effectCornerRight.get()})
        if (r) r->SetEnabled(true);
    // Sets the starting alpha at once, because the tween waits 0.5 s before it begins. The flash
    // then fades for 1.5 s, and the renderers are switched off after about 2 s.
    onUpdateFlashing(kFlashAlpha);
    eng::Tween::ValueTo(&object(), eng::TweenArgs()
        ("time", 1.5f)("delay", 0.5f)("from", kFlashAlpha)("to", 0.0f)("easetype", eng::EaseType::Linear)
        ("onupdate", "onUpdateFlashing")("oncomplete", "completeFlashing"));
}

// Only two materials are written, although five renderers are enabled; the other three follow only
// where they share one of these.
void GoalDetermine::onUpdateFlashing(float val) {
    if (_effectTop) SetTintAlpha(_effectTop->sharedMaterial(), val);
    if (_effectCornerLeft) SetTintAlpha(_effectCornerLeft->sharedMaterial(), val);
}

void GoalDetermine::completeFlashing() {
    for (auto* r : {_effectTop.get(), _effectLeft.get(), _effectRight.get(), _effectCornerLeft.get(),
                    _effectCornerRight.get()})
        if (r) r->SetEnabled(false);
}
