#include "match/KickerFigure.h"
#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/core/World.h"
#include "match/DemoGoalKeeper.h"
#include "match/DemoShootAI.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/Shoot.h"
#include "match/ShootAI.h"
#include "match/SimpleMatchLogic.h"
#include <algorithm>
#include <cmath>

using eng::Vec3;

namespace {

// Whether the kick reads the user's finger this turn: the computer's shooter reads it only
// while the computer keeps goal and the user is to kick (as its per-frame step decides).
bool UserKicks(Shoot& shoot) {
    auto* ai = dynamic_cast<ShootAI*>(&shoot);
    if (!ai) return true;
    GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share;
    return (!fly || fly->IsAIControl()) && ai->willBeShootByUser;
}

// s from a new turn to the computer's kick, when a mode kicks for him on a schedule (the
// keeper mode, the demonstration, the duel's odd kicks); negative when none does.
float ComputerKicksAfter(eng::World& w) {
    if (auto* d = w.FindComponent<DemoGoalKeeper>()) return d->AutoShoot() ? d->shootAfter : -1;
    if (auto* d = w.FindComponent<DemoShootAI>()) return d->AutoShoot() ? d->shootAfter : -1;
    // The duel places the ball for each kick, then schedules the computer's on its turns.
    if (auto* d = w.FindComponent<SimpleMatchLogic>()) return d->_count % 2 == 1 ? d->shootAIAfter : -1;
    return -1;
}

} // namespace

eng::anim::Animator* KickerFigure::animator() { return object().GetComponent<eng::anim::Animator>(); }

void KickerFigure::OnStart() {
    if (!subscribed_) {
        subscribed_ = true;
        Shoot::EventShoot.Add(this, &KickerFigure::OnShoot);
        Shoot::EventDidPrepareNewTurn.Add(this, &KickerFigure::OnNewTurn);
    }
    // The animator only samples the poses this component asks for: it never runs itself.
    if (auto* a = animator()) a->SetEnabled(false);
    OnNewTurn(); // the first turn may have been prepared before he joined
}

void KickerFigure::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &KickerFigure::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &KickerFigure::OnNewTurn);
}

void KickerFigure::Stance() {
    phase_ = Phase::Stance;
    time_ = 0;
    ranUp_ = computer_ = false;
    if (auto* a = animator()) {
        a->Play("stand", 0, 0);
        a->Evaluate();
    }
}

void KickerFigure::Pose(float t) {
    time_ = t;
    auto* a = animator();
    if (!a) return;
    if (length_ <= 0) { // the clip's length, once
        a->Play("strike", 0, 0);
        length_ = std::max(a->GetCurrentAnimatorStateInfo().length, 1e-3f);
    }
    a->Play("strike", 0, std::clamp(t, 0.0f, length_) / length_);
    a->Evaluate();
}

void KickerFigure::OnFrame() {
    const float dt = eng::Time::deltaTime();
    Shoot* shoot = Shoot::share;
    switch (phase_) {
    case Phase::Stance:
        // The finger goes down for a kick: the run-up starts (as the kick reads its input).
        // The computer's kick on a schedule: the run-up starts so as to meet it at its pace.
        if (computerIn_ >= 0) {
            computerIn_ -= dt;
            if (computerIn_ < 0) StartRunUp(true);
        } else if (shoot && shoot->_isShooting && !shoot->_isShoot && shoot->_enableTouch && !shoot->_isInTutorial &&
                   eng::Input::GetMouseButtonDown(0) && UserKicks(*shoot)) {
            StartRunUp(false);
        }
        return;
    case Phase::RunUp: {
        if (computer_) {
            // The computer's kick that was due has not come (its mode stopped kicking): back.
            waited_ += dt;
            if (waited_ > contactTime + giveUpAfter || !shoot || !shoot->_isShooting) {
                Stance();
                return;
            }
            Pose(std::min(std::max(0.0f, contactTime - holdBefore), time_ + dt));
            return;
        }
        if (!shoot || !eng::Input::GetMouseButton(0) || !shoot->_isShooting) {
            // Given up before the launch: back to the stance the way he came (giveUpBlend from
            // contact to the stance).
            const float t = giveUpBlend > 0 ? time_ - dt * contactTime / giveUpBlend : 0;
            if (t > 0) Pose(t);
            else Stance();
            return;
        }
        // How far the finger is along the swipe that launches (its height above where it
        // went down against the kick's launch distance).
        float along = 0;
        if (shoot->minDistance > 0)
            along = std::clamp((eng::Input::mousePosition().y - shoot->beginPos.y) / shoot->minDistance, 0.0f, 1.0f);
        const float hold = std::max(0.0f, contactTime - holdBefore);
        Pose(std::min(hold, std::max(time_ + dt, along * contactTime)));
        return;
    }
    case Phase::Strike:
        if (eng::Time::frameCount() == launchFrame_) return; // contact is this frame's pose
        Pose(time_ + dt);
        if (time_ >= length_) phase_ = Phase::Done; // holds the strike's end until the next turn
        return;
    case Phase::Done: return;
    }
}

void KickerFigure::OnShoot() {
    // The ball leaves now: the boot is at it on this frame, whatever the run-up had reached.
    if (phase_ != Phase::RunUp) ranUp_ = false;
    computerIn_ = -1;
    phase_ = Phase::Strike;
    launchFrame_ = eng::Time::frameCount();
    Pose(contactTime);
}

void KickerFigure::StartRunUp(bool computer) {
    phase_ = Phase::RunUp;
    ranUp_ = true;
    computer_ = computer;
    computerIn_ = -1;
    waited_ = 0;
    runUpFrame_ = eng::Time::frameCount();
    Pose(0);
}

void KickerFigure::OnNewTurn() {
    Place();
    // The mode's kick comes `after` s from now: the run-up starts contactTime before it.
    const float after = ComputerKicksAfter(world());
    computerIn_ = after >= 0 ? std::max(0.0f, after - contactTime) : -1;
}

bool KickerFigure::ContactPoint() {
    if (haveContact_) return true;
    eng::Transform* foot = transform().FindBelow(footBone);
    if (!foot || !animator()) return false;
    Pose(contactTime);
    contactLocal_ = transform().InverseTransformPoint(foot->TransformPoint(strikePoint));
    haveContact_ = true;
    return true;
}

void KickerFigure::Place() {
    eng::SceneObject* ball = _ball.get();
    if (!ball) return;
    const Vec3 b = ball->transform().position();
    // Towards the goal's centre (the origin), flat.
    Vec3 d{-b.x, 0, -b.z};
    const float len = std::hypot(d.x, d.z);
    d = len > 1e-3f ? d / len : Vec3(0, 0, 1);
    // The figure faces its own -z: turn it round to face along d, then to his right.
    const float yaw = std::atan2(d.x, d.z) * 180.0f / 3.14159265f + 180.0f + approachYaw;
    transform().SetPosition({b.x, 0, b.z});
    transform().SetEulerAngles({0, yaw, 0});
    // Stand where the swing brings the boot to the back of the ball.
    if (ContactPoint()) {
        const Vec3 meet = b - d * touchBehind;
        const Vec3 offset = transform().TransformDirection(contactLocal_);
        transform().SetPosition({meet.x - offset.x, 0, meet.z - offset.z});
    }
    Stance();
}
