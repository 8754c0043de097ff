/*
 * Slides the keeper sideways during a dive so that his hand, rather than his body, arrives at the
 * ball's marker. While a kick is on, each frame in the stance or a step plans the slide afresh
 * from where he stands, and frames in the save state play that plan through a curve. Leaving the
 * save state starts a short timed drift, whose end also ends the kick here. Control switches
 * between computer and player pass through here too.
 */
#include "match/GoalKeeperHorizontalFly.h"
#include "engine/animation/Animator.h"
#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperLevel.h"
#include "match/Shoot.h"
#include <algorithm>
#include <cmath>

namespace {
bool IdleOrStep(const eng::anim::StateInfo& s) {
    return s.IsName("idle") || s.IsName("move left") || s.IsName("move right");
}
} // namespace

void GoalKeeperHorizontalFly::OnCreate() {
    share = this;
    RegisterOperation("GoalKeeperHorizontalFly.MoveGKToLeft", std::function<void()>([this] { MoveGKToLeft(); }));
    RegisterOperation("GoalKeeperHorizontalFly.MoveGKToRight", std::function<void()>([this] { MoveGKToRight(); }));
}

void GoalKeeperHorizontalFly::OnStart() { StartRoutine(StartUp()); }

eng::Routine GoalKeeperHorizontalFly::StartUp() {
    if (!_goalKeeper) _goalKeeper = object().GetComponent<GoalKeeper>();
    if (!_goalKeeper) _goalKeeper = GoalKeeper::share.get();
    if (!_animator) _animator = object().GetComponent<eng::anim::Animator>();
    setFlyDistance(0.5f);
    Shoot::EventShoot.Add(this, &GoalKeeperHorizontalFly::OnShoot);
    GoalDetermine::EventFinishShoot.Add(this, &GoalKeeperHorizontalFly::OnFinishShoot);
    // Waiting out the frame lets components that join the control event in the same frame's
    // OnStart hear this first switch.
    co_await eng::EndOfFrame();
    IsAIControl(true);
}

void GoalKeeperHorizontalFly::OnDestroy() {
    Shoot::EventShoot.Remove(this, &GoalKeeperHorizontalFly::OnShoot);
    GoalDetermine::EventFinishShoot.Remove(this, &GoalKeeperHorizontalFly::OnFinishShoot);
}

// The level is set before the event goes out, so listeners already find the new one; a player in
// goal gets the highest.
void GoalKeeperHorizontalFly::IsAIControl(bool v) {
    _isAIControl = v;
    if (GoalKeeperLevel* lv = GoalKeeperLevel::share.get())
        lv->setLevel(v ? lv->_previousLevel : lv->getMaxLevel());
    EventChangeIsAIControl.Raise(v);
}

void GoalKeeperHorizontalFly::MoveGKToLeft() {
    if (auto* a = _animator.get()) a->SetInteger("move", -1);
}

void GoalKeeperHorizontalFly::MoveGKToRight() {
    if (auto* a = _animator.get()) a->SetInteger("move", 1);
}

void GoalKeeperHorizontalFly::setFlyDistance(float distance) {
    _deltaDistance = distance;
    EventChangeFlyDistance.Raise(0.25f * distance);
}

void GoalKeeperHorizontalFly::reset() {
    _postSaveMoveDurationDeltaTime = 0;
    justFinishSaving = false;
    _isShoot = false;
}

void GoalKeeperHorizontalFly::calculateFlyingDistance() {
    GoalKeeper* gk = _goalKeeper.get();
    GoalKeeperClone* clone = GoalKeeperClone::share.get();
    if (!FK_ASSERT(gk && clone, "the keeper's sideways dive has its keeper and the scene its keeper clone")) return;
    const float tx = gk->TargetPosition().x;
    const float ox = transform().position().x;
    _sign = tx - ox >= 0 ? 1.0f : -1.0f;
    const float nearReach = gk->_direction == 0 ? clone->nearDistanceRight : clone->nearDistanceLeft;
    const float dist = std::fabs(tx - ox);
    const float reach = nearReach + _deltaDistance;
    if (_isAIControl) {
        if (auto* a = _animator.get()) {
            a->SetInteger("move", 0);
            // Step towards a marker beyond the hand's reach plus 0.3 of the slide.
            if (dist > reach - 0.7f * _deltaDistance) a->SetInteger("move", static_cast<int>(-_sign));
        }
    }
    // The slide covers what the hand's own reach leaves over, up to _deltaDistance. With a reach
    // of 0.8 and a slide of 0.5, a marker 1.1 away gives 0.3 towards it, one 2 away gives the full
    // 0.5, and one 0.5 away gives -0.3: the body backs off so the hand does not overshoot.
    deltaX = std::clamp(dist, 0.0f, reach) - nearReach;
    beginX = ox;
    endX = ox + deltaX * _sign;
    // Keeps the sign of deltaX, so after a dive that backed off the drift goes on the same way.
    _postSaveMoveSpeed = 2 * deltaX;
}

void GoalKeeperHorizontalFly::moveAfterSave() {
    const float dt = eng::Time::deltaTime();
    _postSaveMoveDurationDeltaTime += dt;
    if (_postSaveMoveDurationDeltaTime >= _postSaveMoveDuration) {
        _postSaveMoveDurationDeltaTime = 0;
        justFinishSaving = false;
        _isShoot = false;
    }
    // The frame in which the time runs out still moves him once more.
    eng::Vec3 p = transform().position();
    p.x += dt * _postSaveMoveSpeed * _sign;
    transform().SetPosition(p);
}

void GoalKeeperHorizontalFly::OnFrame() {
    eng::anim::Animator* a = _animator.get();
    if (!FK_ASSERT(a, "the keeper's sideways dive is on the keeper with its animator")) return;
    const eng::anim::StateInfo s = a->GetCurrentAnimatorStateInfo(0);
    if (_isShoot) {
        if (IdleOrStep(s)) {
            // The last run before the dive fixes beginX and endX, so the slide starts where his
            // steps left him.
            calculateFlyingDistance(); // isSaving keeps its value
        } else if (s.IsName("save")) {
            normalizedTime = s.normalizedTime;
            valX = eng::Lerp(beginX, endX, _curve(normalizedTime));
            eng::Vec3 p = transform().position();
            p.x = valX;
            transform().SetPosition(p);
            isSaving = true;
            justFinishSaving = false;
        } else {
            isSaving = false;
        }
        // True on the first frame out of the save state; clearing previousIsSaving makes the drift
        // start once per dive.
        if (previousIsSaving && !isSaving) {
            justFinishSaving = true;
            previousIsSaving = false;
        } else {
            previousIsSaving = isSaving;
        }
    } else if (_isAIControl && a->enabled()) {
        a->SetInteger("move", 0);
    }
    if (justFinishSaving) moveAfterSave();
    // The move operations leave the step running, so lifting the last finger is what ends it.
    if (!_isAIControl && IdleOrStep(s) && eng::Input::touchCount() == 0 && a->enabled())
        a->SetInteger("move", 0);
}
