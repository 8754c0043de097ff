/*
 * Flattens a transform subtree into a bone list with its bind pose, and bends a two-bone limb
 * towards a target. Bind stores parents before their children; Find and SetLimb turn names into
 * indexes into that list, so limbs must be set again after each Bind. SolveTwoBone works on
 * transforms alone.
 */
#include "engine/animation/Skeleton.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include <algorithm>
#include <cmath>

namespace eng::anim {

void Skeleton::Clear() {
    bones_.clear();
    limbs_ = {};
}

void Skeleton::Bind(Transform& root) {
    Clear();
    for (Transform* ch : root.children()) Collect(*ch, -1);
}

void Skeleton::Collect(Transform& t, int parent) {
    Bone b;
    b.name = t.object().name();
    b.parent = parent;
    b.object = Ref<SceneObject>(&t.object());
    b.transform = &t;
    b.bindPosition = t.localPosition();
    b.bindRotation = t.localRotation();
    bones_.push_back(std::move(b));
    // An index is passed down, not a reference, because the recursion grows bones_ and can move
    // its storage.
    const int self = static_cast<int>(bones_.size()) - 1;
    for (Transform* ch : t.children()) Collect(*ch, self);
}

int Skeleton::Find(std::string_view name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

// A skeleton without bones counts as alive.
bool Skeleton::alive() const {
    return std::all_of(bones_.begin(), bones_.end(), [](const Bone& b) { return b.object.get() != nullptr; });
}

bool Skeleton::SetLimb(IKGoal goal, std::string_view upper, std::string_view lower, std::string_view end) {
    Limb l{Find(upper), Find(lower), Find(end)};
    // A missing name also drops a limb set earlier for this goal.
    limbs_[static_cast<int>(goal)] = l.valid() ? l : Limb{};
    return l.valid();
}

void Skeleton::RestoreBindPose() const {
    for (const Bone& b : bones_) {
        // The raw transform pointer may be used only while the object exists.
        if (!b.object.get()) continue;
        b.transform->SetLocalRotation(b.bindRotation);
        b.transform->SetLocalPosition(b.bindPosition);
    }
}

namespace {
// Rounding can push a dot product just past 1, where acos returns NaN.
float SafeAcos(float v) { return std::acos(std::clamp(v, -1.0f, 1.0f)); }
Vec3 SafeNormalize(const Vec3& v, const Vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}
} // namespace

void SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& target,
                  float weight) {
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0) return;
    const Vec3 a = upper.position();
    const Vec3 b = lower.position();
    const Vec3 c = end.position();
    const float lab = glm::length(b - a);
    const float lcb = glm::length(c - b);
    if (lab < 1e-5f || lcb < 1e-5f) return;
    const float eps = 1e-3f;
    // Keeps the triangle solvable: with two 0.3 bones and a target 1 away, lat becomes 0.599 and
    // the limb is almost straight.
    const float lat = std::clamp(glm::length(target - a), eps, lab + lcb - eps);

    const Vec3 ac = SafeNormalize(c - a, kForward);
    const Vec3 ab = SafeNormalize(b - a, kForward);
    const Vec3 ba = -ab;
    const Vec3 bc = SafeNormalize(c - b, kForward);
    const Vec3 at = SafeNormalize(target - a, ac);

    // Current and wanted inner angles at the shoulder and the elbow.
    const float acAb0 = SafeAcos(glm::dot(ac, ab));
    const float baBc0 = SafeAcos(glm::dot(ba, bc));
    const float acAt0 = SafeAcos(glm::dot(ac, at));
    // Law of cosines: with both bones and lat at 0.3, each cosine is 0.5, so both inner angles
    // become 60 degrees.
    const float acAb1 = SafeAcos((lcb * lcb - lab * lab - lat * lat) / (-2 * lab * lat));
    const float baBc1 = SafeAcos((lat * lat - lab * lab - lcb * lcb) / (-2 * lab * lcb));

    // Bend in the plane the limb already bends in; a straight limb bends about a
    // horizontal axis across it.
    Vec3 bendAxis = glm::cross(ac, ab);
    if (glm::length(bendAxis) < 1e-5f) bendAxis = glm::cross(ac, kUp);
    if (glm::length(bendAxis) < 1e-5f) bendAxis = glm::cross(ac, kRight);
    bendAxis = glm::normalize(bendAxis);
    // When the target lies on the line of ac the cross product vanishes; bendAxis is perpendicular
    // to ac and serves instead.
    const Vec3 aimAxis = SafeNormalize(glm::cross(ac, at), bendAxis);

    const Quat r0 = glm::angleAxis(acAb1 - acAb0, bendAxis);
    const Quat r1 = glm::angleAxis(baBc1 - baBc0, bendAxis);
    const Quat r2 = glm::angleAxis(acAt0, aimAxis);

    const Quat upperOld = upper.rotation();
    const Quat lowerOld = lower.rotation();
    // Lower goes first so that turning upper then carries it along. In the other order, setting
    // lower's world rotation would cancel the turn it got from upper.
    lower.SetRotation(glm::normalize(glm::slerp(lowerOld, r1 * lowerOld, weight)));
    upper.SetRotation(glm::normalize(glm::slerp(upperOld, r2 * r0 * upperOld, weight)));
}

} // namespace eng::anim
