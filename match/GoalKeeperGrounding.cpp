#include "match/GoalKeeperGrounding.h"
#include "engine/animation/Animator.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "match/Shoot.h"
#include <algorithm>

using eng::Vec3;

namespace {
bool Diving(const eng::anim::StateInfo& s) { return s.IsName("save") || s.IsName("save center"); }
bool Down(const eng::anim::StateInfo& s) { return s.IsName("save end") || s.IsName("get up"); }

// The boots hang below the colliders: how far a sole reaches below its foot bone.
constexpr float kSole = 0.045f; // m
} // namespace

float GoalKeeperGrounding::LowestOf(eng::SceneObject& part) {
    if (auto* s = part.GetComponent<eng::SphereCollider>()) return part.transform().position().y - s->radius;
    auto* c = part.GetComponent<eng::CapsuleCollider>();
    if (!c) return 1e9f;
    const Vec3 mid = part.transform().position();
    const Vec3 along = part.transform().up() * (0.5f * c->height - c->radius);
    return std::min((mid + along).y, (mid - along).y) - c->radius;
}

void GoalKeeperGrounding::OnStart() {
    Shoot::EventShoot.Add(this, &GoalKeeperGrounding::OnShoot);
    Shoot::EventDidPrepareNewTurn.Add(this, &GoalKeeperGrounding::OnNewTurn);
    StartRoutine(RestoreAfterDrawing());
}

void GoalKeeperGrounding::OnDestroy() {
    Shoot::EventShoot.Remove(this, &GoalKeeperGrounding::OnShoot);
    Shoot::EventDidPrepareNewTurn.Remove(this, &GoalKeeperGrounding::OnNewTurn);
}

void GoalKeeperGrounding::OnShoot() { anchored_ = false; }
void GoalKeeperGrounding::OnNewTurn() { anchored_ = false; }

float GoalKeeperGrounding::LowestDrawn() const {
    // The colliders on the bones are the body's shape or a little larger (the gloves'
    // spheres hold the gloves, the limbs' capsules the skin).
    auto gone = [](const std::vector<eng::Ref<eng::SceneObject>>& v) {
        return std::any_of(v.begin(), v.end(), [](const eng::Ref<eng::SceneObject>& r) { return !r.get(); });
    };
    if (parts_.empty() || gone(parts_) || gone(feet_)) {
        parts_.clear();
        feet_.clear();
        for (auto* c : object().GetComponentsInChildren<eng::Collider>(true)) parts_.emplace_back(&c->object());
        for (const char* foot : {"foot_l", "foot_r"})
            if (eng::Transform* t = transform().FindBelow(foot)) feet_.emplace_back(&t->object());
    }
    float low = 1e9f;
    for (const auto& p : parts_) low = std::min(low, LowestOf(*p.get()));
    for (const auto& f : feet_) low = std::min(low, f.get()->transform().position().y - kSole);
    return low;
}

void GoalKeeperGrounding::OnAfterFrame() {
    eng::SceneObject* hips = _hips.get();
    auto* animator = object().GetComponent<eng::anim::Animator>();
    shift_ = Vec3(0);
    if (!FK_ASSERT(hips, "the keeper's set-up gives the grounding his hips bone")) return;
    if (!animator || !animator->enabled()) return;
    const eng::anim::StateInfo s = animator->GetCurrentAnimatorStateInfo(0);
    const float x = transform().position().x;
    // A new dive is drawn where it is played.
    if (Diving(s)) anchored_ = false;
    if (!anchored_ && Down(s) && hips->transform().position().y < _downHips) {
        anchored_ = true;
        anchorX_ = x;
    }
    if (anchored_) shift_.x = anchorX_ - x;
    if (!Diving(s)) {
        // Lifted out of the grass where a pose (or a fade between two) would sink a part.
        const float low = LowestDrawn();
        if (low < -_turf) shift_.y = -0.5f * _turf - low; // up to half the allowance, so a fade does not graze it
    }
    if (shift_ == Vec3(0)) return;
    unshifted_ = hips->transform().localPosition();
    hips->transform().SetPosition(hips->transform().position() + shift_);
    shifted_ = true;
}

eng::Routine GoalKeeperGrounding::RestoreAfterDrawing() {
    for (;;) {
        co_await eng::EndOfFrame();
        if (shifted_) {
            if (eng::SceneObject* hips = _hips.get()) hips->transform().SetLocalPosition(unshifted_);
            shifted_ = false;
        }
    }
}
