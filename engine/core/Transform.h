#pragma once
// Position, rotation and scale of a scene object, local to its parent, with
// the hierarchy.  World values are cached and recomputed when a change above
// or at this transform makes them stale.
#include "engine/core/Math.h"
#include <string_view>
#include <vector>

namespace eng {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    // Local space
    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return ToEulerDegrees(localRot_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(EulerDegrees(deg)); }
    void SetLocalScale(const Vec3& s);

    // World space
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& deg) { SetRotation(EulerDegrees(deg)); }
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    // Conversions between spaces
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;       ///< rotation only
    Vec3 InverseTransformDirection(const Vec3& world) const;
    Vec3 TransformVector(const Vec3& local) const;          ///< rotation and scale

    /// Rotates so forward points at `target` (world), `up` as hint.
    void LookAt(const Vec3& target, const Vec3& up = kUp);
    /// Rotates by Euler degrees, in local space (default) or world space.
    void Rotate(const Vec3& deg, bool worldSpace = false);
    void Translate(const Vec3& d, bool worldSpace = false);

    // Hierarchy
    Transform* parent() const { return parent_; }
    /// Re-parents; keeps the world pose when `keepWorld`.  Null makes it a root.
    void SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform* child(size_t i) const { return children_[i]; }
    /// Direct child by name, or a path "a/b/c" of names; null when missing.
    Transform* Find(std::string_view path) const;
    /// This transform or one anywhere below it with that name (a bone of a rig), depth
    /// first from the last child; null when none.
    Transform* FindBelow(std::string_view name);
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    int siblingIndex() const;
    void SetSiblingIndex(int i);

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();
    void Detach();

    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{0};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable bool dirty_ = true;
};

} // namespace eng
