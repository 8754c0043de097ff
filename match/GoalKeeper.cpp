/*
 * Places the keeper between the ball and the goal, and times and steers the dive after each kick.
 * While a kick is undecided, each physics step measures the ball's target relative to the keeper,
 * feeds the animator, and checks whether the remaining flight time calls for the dive. Each frame
 * then reads the animator's state to decide which parameters may still change, and the IK callback
 * pulls the hands to the target. The events from the kick and from goal detection open and close
 * this cycle, and reset() must run between kicks to restore the hands' reach.
 */
#include "match/GoalKeeper.h"
#include "engine/animation/Animator.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "match/BallTarget.h"
#include "match/GoalKeeperClone.h"
#include "match/Shoot.h"
#include <algorithm>
#include <cmath>

using eng::Vec3;

namespace {
// Hand IK is dropped for targets at or above this height (m): the keeper does not reach
// for balls over the bar.
constexpr float kMaxReachHeight = 2.5f;
// Below this `_distance` the dive is the centre dive.
constexpr float kCentreDiveDistance = 0.1f;

// Both names must match the states that doJump() plays, since the hand weights and the frozen
// direction depend on this test.
bool InDive(const eng::anim::StateInfo& s) { return s.IsName("save") || s.IsName("save center"); }
} // namespace

void GoalKeeper::OnCreate() {
    share = this;
    _cachedTrans = &object();
    _animator = object().GetComponent<eng::anim::Animator>();
    if (auto* a = _animator.get()) a->onAnimatorIK.Add(this, &GoalKeeper::OnAnimatorIK);
}

void GoalKeeper::OnStart() {
    Shoot::EventShoot.Add(this, &GoalKeeper::OnShoot);
    GoalDetermine::EventFinishShoot.Add(this, &GoalKeeper::OnFinishShoot);
    FindSceneReferences();
    // Keeps the physics step idle until the first kick is raised.
    _isShootEnd = true;
}

// Fills only the references that are still empty, so it can be called repeatedly and leaves
// scene-set ones alone.
void GoalKeeper::FindSceneReferences() {
    if (!_ball && Shoot::share) _ball = &Shoot::share->object();
    if (!_ballTarget) {
        if (BallTarget::share) _ballTarget = &BallTarget::share->object();
        else if (Shoot::share) _ballTarget = Shoot::share->_ballTarget;
    }
    if (!_animatorSave && GoalKeeperClone::share)
        _animatorSave = GoalKeeperClone::share->object().GetComponent<eng::anim::Animator>();
}

void GoalKeeper::OnDestroy() {
    Shoot::EventShoot.Remove(this, &GoalKeeper::OnShoot);
    GoalDetermine::EventFinishShoot.Remove(this, &GoalKeeper::OnFinishShoot);
    if (auto* a = _animator.get()) a->onAnimatorIK.Remove(this, &GoalKeeper::OnAnimatorIK);
}

// ---------------------------------------------------------------- reading the ball

Vec3 GoalKeeper::BallPosition() const {
    eng::SceneObject* b = _ball.get();
    if (!b) return Vec3(0);
    // The physics body's position is preferred to the transform's. Without a ball the result is
    // the origin, and BallVelocity() gives zero, which checkJump() treats as no approach.
    if (auto* rb = b->GetComponent<eng::Rigidbody>()) return rb->position();
    return b->transform().position();
}

Vec3 GoalKeeper::BallVelocity() const {
    eng::SceneObject* b = _ball.get();
    if (!b) return Vec3(0);
    if (auto* rb = b->GetComponent<eng::Rigidbody>()) return rb->velocity();
    return Vec3(0);
}

Vec3 GoalKeeper::TargetPosition() const {
    eng::SceneObject* t = _ballTarget.get();
    return t ? t->transform().position() : Vec3(0);
}

// ---------------------------------------------------------------- events

void GoalKeeper::OnShoot() {
    _isJumped = false;
    _isShootEnd = false;
}

void GoalKeeper::OnFinishShoot(bool, Area) { _isShootEnd = true; }

// ---------------------------------------------------------------- operations

void GoalKeeper::reset() {
    // This is a multiplier and reads the opposite way to its name: 1 until the ball is touched, 0
    // afterwards. Only this method sets it back to 1 here; OnShoot() does not.
    _isTouchedTheBall = 1;
    // Blocks a dive until OnShoot() clears the flag for the next kick.
    _isJumped = true;
    if (auto* a = _animator.get()) {
        // A value of zero or more means a dive has already saved the normal blend and may have
        // shortened it, so it is restored before returning to idle.
        if (poseBlend_ >= 0) a->playBlend = poseBlend_;
        a->Play("idle", 0, 0);
    }
    placeGK();
}

void GoalKeeper::placeGK() {
    // The kick places the ball (and resets the keeper) at its own first activation, which
    // may come before the keeper's.
    FindSceneReferences();
    GoalDetermine* goal = GoalDetermine::share.get();
    eng::SceneObject* poleL = goal ? goal->_poleLeft.get() : nullptr;
    eng::SceneObject* poleR = goal ? goal->_poleRight.get() : nullptr;
    if (!poleL || !poleR || !_ball) {
        eng::Log("GoalKeeper: cannot place the keeper without the ball and both goal posts");
        return;
    }
    const Vec3 B = _ball->transform().position();
    const Vec3 L = poleL->transform().position();
    const Vec3 R = poleR->transform().position();
    auto flat = [](const Vec3& p, const Vec3& q) { return std::hypot(p.x - q.x, p.z - q.z); };
    const float a = flat(B, R);
    const float b = flat(B, L);
    // Where the bisector of the angle L-B-R meets the line between the posts: it divides
    // that line in the ratio of the two distances.
    float px, pz;
    if (b > 1e-6f) {
        // With posts at x = -4 and 4 on z = 0 and the ball at (-4, -6), b = 6 and a = 10, so k is
        // 1.667 and px = (4 - 6.667) / 2.667 = -1. The crossing lies nearer the post that is
        // closer to the ball.
        const float k = a / b;
        px = (R.x + k * L.x) / (k + 1);
        pz = (R.z + k * L.z) / (k + 1);
    } else {
        // A ball on the left post would divide by zero above; the crossing tends to that post as b
        // shrinks, so the post is used directly.
        px = L.x;
        pz = L.z;
    }
    // Follows the line from ball to crossing up to the keeper's depth. Continuing the example with
    // _goalKeeperZ at -1.5, dz = 6 and t = 4.5 / 6 = 0.75, which puts the keeper at x = -1.75, z =
    // -1.5. The clamp keeps the keeper between the ball and the crossing.
    const float dz = pz - B.z;
    // A ball level with the posts gives no crossing; stand on the goal line point then.
    const float t = std::fabs(dz) > 1e-6f ? std::clamp((_goalKeeperZ - B.z) / dz, 0.0f, 1.0f) : 1.0f;
    const Vec3 pos(B.x + (px - B.x) * t, 0, B.z + dz * t);
    transform().SetPosition(pos);
    eng::Logf("<color=#c3ff44>Place GK Pos = ({:.2f}, {:.2f}, {:.2f})</color>", pos.x, pos.y, pos.z);
}

void GoalKeeper::setUniform(Country country) {
    auto tex = eng::Texture::Load("Uniform/UniformFootball_" + std::string(CountryName(country)));
    if (_matGK) _matGK->SetMainTexture(tex);
}

// ---------------------------------------------------------------- physics step

void GoalKeeper::OnPhysicsStep() {
    if (_isShootEnd) return;
    updateFrame = true;
    // The order matters: the animator update and the choice of dive in doJump() both use the
    // values measured here. The parameters stop following once the ball's z reaches 0.
    if (isEvaluateTarget) evaluateTarget();
    if (updateParams && BallPosition().z < 0) updateParamToAnimator();
    if (!_isJumped) checkJump();
}

// Maps the offsets onto 0 to 1. With _minDistance 0.5 and _maxDistance 3, dx = 1 gives a direction
// of 1 and a distance of (1 - 0.5) / 2.5 = 0.2, while dx = 0 gives 0.5 and 0. Each minimum must
// differ from its maximum, and _minDistance from zero, or the divisions fail.
void GoalKeeper::evaluateTarget() {
    const Vec3 target = TargetPosition();
    const float dx = target.x - transform().position().x;
    _direction = (std::clamp(dx, -_minDistance, _minDistance) + _minDistance) / (2 * _minDistance);
    _distance = (std::clamp(std::fabs(dx), _minDistance, _maxDistance) - _minDistance) / (_maxDistance - _minDistance);
    _height = (std::clamp(target.y, _minHeight, _maxHeight) - _minHeight) / (_maxHeight - _minHeight);
}

void GoalKeeper::updateParamToAnimator() {
    eng::anim::Animator* a = _animator.get();
    if (!a || !a->enabled()) return;
    eng::anim::Animator* clone = _animatorSave.get();
    // The side is frozen during a dive so that it cannot swap halfway through. Height below is
    // frozen once the ball has been touched. The clone receives the same values because
    // checkJump() reads the dive's length from it.
    if (_updateDirection) {
        a->SetFloat("direction", _direction);
        if (clone) clone->SetFloat("direction", _direction);
    }
    a->SetFloat("distance", _distance);
    if (clone) clone->SetFloat("distance", _distance);
    if (_isTouchedTheBall == 1) {
        a->SetFloat("height", _height);
        if (clone) clone->SetFloat("height", _height);
    }
}

void GoalKeeper::checkJump() {
    eng::anim::Animator* clone = _animatorSave.get();
    _jumpDuration = (clone ? clone->GetCurrentAnimatorStateInfo(0).length : 0.0f) * _delayFactor;
    _speedBall = BallVelocity().z;
    // Also keeps the division below away from a zero speed.
    if (!(_speedBall > 0)) return; // a ball that is not coming towards the goal never triggers a dive
    const float t = (TargetPosition().z - BallPosition().z) / _speedBall;
    _timeLeftForBallToReachEndPoint = t;
    // A negative time means the ball is past the target. A time longer than the dive means it is
    // too early, and the next physics step tries again.
    if (t < 0 || t > _jumpDuration) return;
    _isJumped = true;
    // Skips the part of the dive there is no time for. With a duration of 0.8, 10 m to go at 20
    // m/s gives t = 0.5, so a factor of 1 starts at 0.3; a larger factor starts further in.
    _startTime = (_jumpDuration - t) * _predictFactor;
    doJump();
}

void GoalKeeper::doJump() {
    if (auto* a = _animator.get()) {
        // The normal blend is saved once, before the first dive changes it, so repeated dives
        // scale the original and not an already reduced value. A later start raises the share, up
        // to the full blend.
        if (poseBlend_ < 0) poseBlend_ = a->playBlend;
        a->playBlend = poseBlend_ * std::min(1.0f, _diveBlendShare + _diveBlendLateShare * std::max(0.0f, _startTime));
        a->Play(_distance < kCentreDiveDistance ? "save center" : "save", 0, _startTime);
    }
    isShot = true;
}

// ---------------------------------------------------------------- frame, IK, contacts

void GoalKeeper::OnFrame() {
    eng::anim::Animator* a = _animator.get();
    if (!FK_ASSERT(a, "the keeper is made with its animator")) return;
    const eng::anim::StateInfo s = a->GetCurrentAnimatorStateInfo(0);
    if (s.IsName("idle") || s.IsName("move left") || s.IsName("move right")) {
        updateParams = true;
        _updateDirection = true;
    } else if (InDive(s)) {
        updateParams = true;
        _updateDirection = false;
        // The request flag is dropped only once the animator is really in a dive state.
        isShot = false;
    } else {
        updateParams = false;
        _updateDirection = false;
    }
}

// A product of factors, any of which can release the hands: the curve over the dive's progress,
// the touch multiplier, and a weight from the z gap between ball and target. Outside a dive it is
// zero.
float GoalKeeper::GetHitWeight(const eng::anim::Curve& curve) const {
    eng::anim::Animator* a = _animator.get();
    if (!a) return 0;
    const eng::anim::StateInfo s = a->GetCurrentAnimatorStateInfo(0);
    if (!InDive(s)) return 0;
    const Vec3 target = TargetPosition();
    if (target.y >= kMaxReachHeight) return 0;
    const float ballZ = _ball ? _ball->transform().position().z : 0.0f;
    return curve(s.normalizedTime) * static_cast<float>(_isTouchedTheBall) *
           distanceWeight(std::fabs(target.z - ballZ));
}

void GoalKeeper::OnAnimatorIK(int) {
    eng::anim::Animator* a = _animator.get();
    if (!a || !isActiveAndEnabled()) return;
    hitWeight = GetHitWeight(freeHitWeight);
    const Vec3 target = TargetPosition();
    a->SetIKPosition(eng::anim::IKGoal::LeftHand, target);
    a->SetIKPosition(eng::anim::IKGoal::RightHand, target);
    // The direction splits the pull between the hands: 0.5 gives each a factor of 1, while 1 gives
    // the left hand 2 and the right 0.
    a->SetIKPositionWeight(eng::anim::IKGoal::LeftHand, 2 * _direction * hitWeight * _weight);
    a->SetIKPositionWeight(eng::anim::IKGoal::RightHand, 2 * (1 - _direction) * hitWeight * _weight);
}

void GoalKeeper::OnAfterFrame() {
    // Refreshes the weight only in frames where a physics step ran during an undecided kick.
    if (!updateFrame) return;
    updateFrame = false;
    hitWeight = GetHitWeight(freeHitWeight);
}

void GoalKeeper::OnContactEnter(const eng::Contact& c) {
    eng::SceneObject* other = c.other.get();
    if (!other || !other->CompareTag("Ball")) return;
    // Releases the hands on any ball contact, even after the kick is decided; the event is raised
    // only before that.
    _isTouchedTheBall = 0;
    if (!_isShootEnd) EventBallHitGK.Raise();
}
