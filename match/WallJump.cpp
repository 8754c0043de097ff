/*
 * Turns a kick into a timed animation: OnShoot works out how long to wait, OnFrame counts it down
 * and Jump plays the clip. They share wait_, where a negative value means no jump is due, so both
 * Jump and a new turn set it to -1.
 */
#include "match/WallJump.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "match/Shoot.h"
#include <algorithm>
#include <cmath>

void WallJump::OnStart() {
    if (subscribed_) return;
    subscribed_ = true;
    Shoot::EventShoot.Add(this, &WallJump::OnShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &WallJump::OnNewTurn);
}

void WallJump::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &WallJump::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &WallJump::OnNewTurn);
}

void WallJump::OnShoot() {
    // A player of the pool (hidden) has no wall to jump in.
    if (!object().activeInHierarchy()) return;
    Shoot* shoot = Shoot::share;
    float arrive = peakTime;
    if (shoot && shoot->_ball && shoot->_zVelocity > 0) {
        const float ahead = transform().position().z - shoot->_ball->position().z;
        if (ahead > 0) arrive = ahead / shoot->_zVelocity;
    }
    // With the ball 11 m away at 22 m/s, arrive is 0.5 s and the wait 0.1 s. At 30 m/s it arrives
    // in 0.37 s, under the 0.4 s peak, so he jumps at once, as he does when no arrival can be
    // worked out.
    wait_ = std::max(0.0f, arrive - peakTime);
    if (wait_ <= 0) Jump();
}

void WallJump::OnFrame() {
    if (wait_ < 0) return;
    wait_ -= eng::Time::deltaTime();
    if (wait_ <= 0) Jump();
}

void WallJump::Jump() {
    wait_ = -1;
    if (auto* a = object().GetComponent<eng::anim::Animator>()) a->Play("wall_jump");
}

void WallJump::OnNewTurn() {
    wait_ = -1;
    if (auto* a = object().GetComponent<eng::anim::Animator>()) {
        const eng::anim::StateInfo now = a->GetCurrentAnimatorStateInfo();
        // Only a player still in the jump is reset; another state plays on.
        if (now.IsName("wall_jump")) a->Play("wall_stand");
    }
}
