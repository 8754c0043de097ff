#include "match/GoalKeeperCatch.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include <cmath>
#include <limits>

using eng::Vec3;

namespace {
// How much of the ball's way in each frame the follow-through's direction takes on.
constexpr float kParryOutFollow = 0.35f;

// Sets a bone's local rotation back to `q` to the last bit: the transform normalises what
// it is given, which can move an already normalised rotation by a rounding, and the
// colliders on the bone must be exactly where the play left them.  Tries the rotations a
// rounding or two away for one the normalising lands on `q`.
void RestoreRotation(eng::Transform& t, const eng::Quat& q) {
    t.SetLocalRotation(q);
    for (int k = 1; k <= 4 && t.localRotation() != q; ++k)
        for (float sign : {1.0f, -1.0f}) {
            const float scale = 1 + sign * float(k) * std::numeric_limits<float>::epsilon();
            t.SetLocalRotation(q * scale);
            if (t.localRotation() == q) return;
        }
    for (int i = 0; i < 4 && t.localRotation() != q; ++i)
        for (float toward : {1.0f, -1.0f}) {
            eng::Quat c = q;
            c[i] = std::nextafter(c[i], toward * 2);
            t.SetLocalRotation(c);
            if (t.localRotation() == q) return;
        }
}
} // namespace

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
    if (!FK_ASSERT(chest, "the keeper's set-up gives the catch his chest bone")) return;
    if (!ball || holding_) return;
    const Vec3 at = ball->position();
    if (glm::length(at - chest->transform().position()) < _catchDistance) {
        Hold(true);
        return;
    }
    // At full stretch: the glove nearer the ball pushes it away.
    eng::SceneObject* l = _handLeft.get();
    eng::SceneObject* r = _handRight.get();
    if (!FK_ASSERT(l && r, "the keeper's set-up gives the catch both hand bones")) return;
    const bool left = glm::length(at - l->transform().position()) < glm::length(at - r->transform().position());
    parryHand_ = left ? l : r;
    parryLeft_ = _parryTime;
    parryAt_ = at;
    parryOut_ = Vec3(0);
    if (eng::Transform* fore = parryHand_->transform().parent())
        if (eng::Transform* upper = fore->parent()) parryShoulder_ = upper->position();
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
    // The parry: after the animation, drawn, and undone before the next physics step
    // (RestoreAfterDrawing), so no collider of the arm ever feels it.
    if (parryLeft_ > 0) {
        parryLeft_ -= eng::Time::deltaTime();
        Push();
    }
}

void GoalKeeperCatch::Push() {
    eng::SceneObject* hand = parryHand_.get();
    eng::Transform* fore = hand ? hand->transform().parent() : nullptr;
    eng::Transform* upper = fore ? fore->parent() : nullptr;
    if (!upper) return;
    // The way the ball leaves, followed as it goes (the touch turns it over a step or
    // two, a post may turn it again).
    Shoot* shoot = Shoot::share.get();
    if (eng::Rigidbody* ball = shoot ? shoot->_ball.get() : nullptr) {
        const Vec3 v = ball->velocity();
        if (glm::length(v) > 0.5f) {
            const Vec3 mixed = parryOut_ + (glm::normalize(v) - parryOut_) * kParryOutFollow;
            if (glm::length(mixed) > 1e-3f) parryOut_ = glm::normalize(mixed);
        }
    }
    const float u = 1 - std::max(0.0f, parryLeft_) / _parryTime; // 0..1 over the push
    // Out quickly to the ball, then back into the pose over the rest.
    // Out quickly to the ball, held through the follow, then back into the pose.
    const float weight = _parryReach * (u < 0.2f   ? std::sin(1.5707963f * u / 0.2f)
                                        : u < 0.6f ? 1.0f
                                                   : 0.5f + 0.5f * std::cos(3.14159265f * (u - 0.6f) / 0.4f));
    // The aim, from the shoulder: at the ball where it was met, then on along its way out
    // (the body falls on meanwhile; the arm's swing is its own).
    const Vec3 aimFromShoulder = parryAt_ - parryShoulder_ + parryOut_ * (_parryFollow * std::min(1.0f, u / 0.6f));
    eng::Transform* bones[3] = {upper, fore, &hand->transform()};
    for (int i = 0; i < 3; ++i) {
        pushed_[i] = &bones[i]->object();
        unpushed_[i] = bones[i]->localRotation();
    }
    // The elbow straightens, the upper arm turns to point the arm (its bones hang along
    // their -y) at the aim, and the palm bends back at the wrist as it pushes.
    fore->SetLocalRotation(glm::slerp(fore->localRotation(), eng::Quat(1, 0, 0, 0), weight));
    const Vec3 shoulder = upper->position();
    const Vec3 now = glm::normalize(hand->transform().position() - shoulder);
    const Vec3 want = aimFromShoulder;
    if (glm::length(want) > 1e-3f) {
        const eng::Quat turn = glm::slerp(eng::Quat(1, 0, 0, 0), glm::rotation(now, glm::normalize(want)), weight);
        upper->SetRotation(glm::normalize(turn * upper->rotation()));
    }
    const float bend = _parryAngle * std::sin(3.14159265f * std::min(1.0f, u / 0.6f));
    hand->transform().SetLocalRotation(hand->transform().localRotation() * glm::angleAxis(glm::radians(-bend), Vec3(1, 0, 0)));
    flicked_ = true;
}

eng::Routine GoalKeeperCatch::RestoreAfterDrawing() {
    for (;;) {
        co_await eng::EndOfFrame();
        if (flicked_) {
            // Hand first, upper arm last: each back to its own pose.
            for (int i = 2; i >= 0; --i)
                if (eng::SceneObject* b = pushed_[i].get()) RestoreRotation(b->transform(), unpushed_[i]);
            flicked_ = false;
        }
    }
}
