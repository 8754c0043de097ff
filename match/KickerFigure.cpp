/*
 * Keeps a figure posed beside the ball and plays its strike when a kick is launched. Start and
 * every new turn run Place and then Stance; OnShoot wakes the animator and starts the `running_`
 * countdown, which OnFrame runs down before putting the animator to rest.
 */
#include "match/KickerFigure.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "match/Shoot.h"
#include <cmath>

void KickerFigure::OnStart() {
    // The flag keeps a repeated start from subscribing the handlers twice.
    if (!subscribed_) {
        subscribed_ = true;
        Shoot::EventShoot.Add(this, &KickerFigure::OnShoot);
        Shoot::EventDidPrepareNewTurn.Add(this, &KickerFigure::OnNewTurn);
    }
    Place();
    Stance();
}

void KickerFigure::Stance() {
    auto* a = object().GetComponent<eng::anim::Animator>();
    if (!a) return;
    a->SetInteger("kick", 0);
    a->Play("stand", 0, 0);
    // Applies the pose now, because the animator is disabled on the next line.
    a->Evaluate();
    a->SetEnabled(false);
    // Drops a countdown left over from a strike that the new turn cut short.
    running_ = 0;
}

void KickerFigure::OnFrame() {
    if (running_ <= 0) return;
    running_ -= eng::Time::deltaTime();
    if (running_ <= 0)
        if (auto* a = object().GetComponent<eng::anim::Animator>()) a->SetEnabled(false); // holds the strike's end
}

void KickerFigure::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &KickerFigure::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &KickerFigure::OnNewTurn);
}

void KickerFigure::OnShoot() {
    auto* a = object().GetComponent<eng::anim::Animator>();
    if (!a) return;
    a->SetEnabled(true);
    a->SetInteger("kick", 1);
    running_ = strikeTime;
}

void KickerFigure::OnNewTurn() {
    Place();
    Stance();
}

void KickerFigure::Place() {
    eng::SceneObject* ball = _ball.get();
    if (!ball) return;
    const eng::Vec3 b = ball->transform().position();
    // Towards the goal's centre (the origin), flat.
    eng::Vec3 d{-b.x, 0, -b.z};
    const float len = std::hypot(d.x, d.z);
    // A ball on the origin has no direction to the goal; +z avoids dividing by zero.
    d = len > 1e-3f ? d / len : eng::Vec3(0, 0, 1);
    // For a ball at (0, 0, -22), d is (0, 0, 1) and right is (1, 0, 0), so he stands at (-0.8, 0,
    // -22.45) with a yaw of 180.
    const eng::Vec3 right{d.z, 0, -d.x};
    transform().SetPosition({b.x - d.x * behind - right.x * aside, 0, b.z - d.z * behind - right.z * aside});
    // The figure faces its own -z: turn it round to face along d.
    const float yaw = std::atan2(d.x, d.z) * 180.0f / 3.14159265f + 180.0f;
    transform().SetEulerAngles({0, yaw, 0});
}
