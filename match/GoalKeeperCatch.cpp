#include "match/GoalKeeperCatch.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"

using eng::Vec3;

void GoalKeeperCatch::OnStart() {
    GoalKeeper::EventBallHitGK.Add(this, &GoalKeeperCatch::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Add(this, &GoalKeeperCatch::OnFinishShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &GoalKeeperCatch::OnNewTurn);
    if (eng::SceneObject* held = _heldBall.get()) {
        // Drawn like the match ball, when the scene left its look to the ball's.
        auto* mine = held->GetComponent<eng::MeshRenderer>();
        Shoot* shoot = Shoot::share.get();
        eng::Rigidbody* ball = shoot ? shoot->_ball.get() : nullptr;
        auto* theirs = ball ? ball->object().GetComponentInChildren<eng::MeshRenderer>() : nullptr;
        if (mine && !mine->mesh && theirs) {
            mine->mesh = theirs->mesh;
            mine->sharedMaterials = theirs->sharedMaterials;
            held->transform().SetLocalScale(ball->object().transform().lossyScale());
        }
        held->SetActive(false);
    }
    StartRoutine(RestoreAfterDrawing());
}

void GoalKeeperCatch::OnDestroy() {
    GoalKeeper::EventBallHitGK.Remove(this, &GoalKeeperCatch::OnBallHitGK);
    GoalDetermine::EventFinishShoot.Remove(this, &GoalKeeperCatch::OnFinishShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &GoalKeeperCatch::OnNewTurn);
    Hold(false);
}

void GoalKeeperCatch::OnBallHitGK() {
    if (!isActiveAndEnabled()) return;
    Shoot* shoot = Shoot::share.get();
    eng::Rigidbody* ball = shoot ? shoot->_ball.get() : nullptr;
    eng::SceneObject* chest = _chest.get();
    if (!ball || !chest || holding_) return;
    const Vec3 at = ball->position();
    if (glm::length(at - chest->transform().position()) < _catchDistance) {
        Hold(true);
        return;
    }
    // At full stretch: the glove nearer the ball pushes it away.
    eng::SceneObject* l = _handLeft.get();
    eng::SceneObject* r = _handRight.get();
    if (!l || !r) return;
    const bool left = glm::length(at - l->transform().position()) < glm::length(at - r->transform().position());
    parryHand_ = left ? l : r;
    parryLeft_ = _parryTime;
}

void GoalKeeperCatch::OnFinishShoot(bool isGoal, Area) {
    if (isGoal) Hold(false);  // the ball got through after all: it is seen in the net
}

void GoalKeeperCatch::OnNewTurn() {
    Hold(false);
    parryLeft_ = 0;
}

void GoalKeeperCatch::Hold(bool on) {
    if (eng::SceneObject* held = _heldBall.get()) held->SetActive(on);
    if (on && !holding_) {
        // The real ball flies on as it would, unseen.
        Shoot* shoot = Shoot::share.get();
        if (eng::Rigidbody* ball = shoot ? shoot->_ball.get() : nullptr)
            for (auto* r : ball->object().GetComponentsInChildren<eng::Renderer>(false))
                if (r->enabled()) {
                    r->SetEnabled(false);
                    hidden_.emplace_back(r);
                }
    } else if (!on) {
        for (auto& r : hidden_)
            if (eng::Renderer* p = r.get()) p->SetEnabled(true);
        hidden_.clear();
    }
    holding_ = on;
}

void GoalKeeperCatch::OnAfterFrame() {
    // The held ball sits between the gloves, or in front of the chest when they are apart.
    if (holding_) {
        eng::SceneObject* held = _heldBall.get();
        eng::SceneObject* l = _handLeft.get();
        eng::SceneObject* r = _handRight.get();
        eng::SceneObject* chest = _chest.get();
        if (held && l && r && chest) {
            const Vec3 a = l->transform().position(), b = r->transform().position();
            const Vec3 c = chest->transform().position() + chest->transform().forward() * 0.25f;
            held->transform().SetPosition(glm::length(a - b) < 0.45f ? 0.5f * (a + b) : c);
        }
    }
    // The parry's flick: after the animation, drawn, and undone before the next physics
    // step (RestoreAfterDrawing), so the glove's collider never feels it.
    if (parryLeft_ > 0) {
        parryLeft_ -= eng::Time::deltaTime();
        if (eng::SceneObject* hand = parryHand_.get()) {
            const float u = 1 - std::max(0.0f, parryLeft_) / _parryTime;  // 0..1 over the flick
            const float bend = _parryAngle * std::sin(3.14159265f * u);
            unflicked_ = hand->transform().localRotation();
            hand->transform().SetLocalRotation(unflicked_ * glm::angleAxis(glm::radians(-bend), Vec3(1, 0, 0)));
            flicked_ = true;
        }
    }
}

eng::Routine GoalKeeperCatch::RestoreAfterDrawing() {
    for (;;) {
        co_await eng::EndOfFrame();
        if (flicked_) {
            if (eng::SceneObject* hand = parryHand_.get()) hand->transform().SetLocalRotation(unflicked_);
            flicked_ = false;
        }
    }
}
