/*
 * Stores a pose relative to the parent and derives world values from it. The world matrix is
 * cached and serves positions and points, while rotation and lossyScale walk up the parents each
 * time. World-space setters convert into the parent's space and end in the local setters, which
 * mark the matrix stale. A stale transform has only stale descendants, and each change must keep
 * that true.
 */
#include "engine/core/Transform.h"
#include "engine/core/SceneObject.h"
#include <algorithm>
#include <cassert>

namespace eng {

void Transform::MarkDirty() {
    // Safe to stop here because refreshing a child's matrix refreshes its ancestors first, so no
    // child is fresh below a stale parent.
    if (dirty_) return; // children are already stale too
    dirty_ = true;
    for (auto* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) { localPos_ = p; MarkDirty(); }
void Transform::SetLocalRotation(const Quat& q) { localRot_ = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(const Vec3& s) { localScale_ = s; MarkDirty(); }

const Mat4& Transform::localToWorld() const {
    if (dirty_) {
        // Applied to a point from right to left: scale, rotate, then translate. Under an unrotated
        // parent at x 1 with scale 2, a child at local x 3 lands at world x 7.
        Mat4 local = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
    Quat q = localRot_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRot_ * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // Multiplies axis by axis and ignores rotations between the levels, so it is approximate when
    // a rotated child sits under uneven scale.
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }
Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
// The fourth component 0 leaves out the translation that the 1 in TransformPoint brings in.
Vec3 Transform::TransformVector(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 0)); }

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 d = target - position();
    // A target at the own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, up));
}

void Transform::Rotate(const Vec3& deg, bool worldSpace) {
    const Quat r = EulerDegrees(deg);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (worldSpace) SetRotation(r * rotation());
    else SetLocalRotation(localRot_ * r);
}

void Transform::Translate(const Vec3& d, bool worldSpace) {
    // A local step is rotated but not scaled, so it covers the length of d in world units.
    SetPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Detach() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    assert((!parent || !parent->IsChildOf(*this)) && "SetParent: would make a cycle");
    // The world pose has to be read before Detach, while the old parent still contributes to it.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    Detach();
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    // MarkDirty returns at once on a stale transform; clearing the flag forces the walk to the
    // children.
    dirty_ = false;
    MarkDirty();
    if (keepWorld) {
        if (parent_) {
            localPos_ = parent_->InverseTransformPoint(wp);
            localRot_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            const Vec3 ps = parent_->lossyScale();
            // World scale 6 under a parent scale of 2 gives local 3. An axis where the parent has
            // 0 takes the world scale unchanged, avoiding a division by zero.
            localScale_ = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z);
        } else {
            localPos_ = wp; localRot_ = wr; localScale_ = ws;
        }
        dirty_ = false;
        MarkDirty();
    }
    // The effective active flag depends on the new parent, so this comes after linking.
    owner_.RefreshActive();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // An empty path returns this transform. For "a/b" the first round looks for "a" and leaves
    // "b"; only the first child with a matching name is followed, without backtracking.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : cur->children_)
            if (c->owner_.name() == part) { next = c; break; }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::FindBelow(std::string_view name) {
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->owner_.name() == name) return t;
        // The last child pushed is popped first, so of children A and B, everything under B is
        // searched before A.
        for (auto* c : t->children_) stack.push_back(c);
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform, so it counts as its own child and SetParent's assertion also
    // covers parenting to itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts positions after removal: with A, B, C, moving A to 2 gives B, C, A. Larger
    // values also mean last, negative ones first.
    i = std::clamp(i, 0, int(sib.size()));
    sib.insert(sib.begin() + i, this);
}

} // namespace eng
