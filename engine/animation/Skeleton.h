#pragma once
// A skeleton: the bone hierarchy of a figure, made of ordinary scene
// transforms (one child object per bone).  The animator writes the bones'
// local rotations and positions; colliders and hand points hang on bones as
// children and follow them.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class SceneObject;
class Transform;
}

namespace eng::anim {

/// The hand goals an IK pass can set.
enum class IKGoal { LeftHand = 0, RightHand = 1 };
inline constexpr int kIKGoalCount = 2;

struct Bone {
    std::string name;
    int parent = -1;            ///< index of the parent bone, -1 for a top bone
    Ref<SceneObject> object;    ///< the bone's scene object
    Transform* transform = nullptr; ///< valid while `object` is alive
    Vec3 bindPosition{0};       ///< local pose when bound
    Quat bindRotation{1, 0, 0, 0};
};

/// Three bones of one limb for the two-bone solver: upper (shoulder), lower (elbow), end (hand).
struct Limb {
    int upper = -1, lower = -1, end = -1;
    bool valid() const { return upper >= 0 && lower >= 0 && end >= 0; }
};

class Skeleton {
public:
    /// Takes every descendant of `root` (not `root` itself) as a bone, depth first,
    /// and records the current local pose as the bind pose.  Replaces any previous binding.
    void Bind(Transform& root);
    void Clear();
    /// Index of the bone named `name`, or -1.
    int Find(std::string_view name) const;
    size_t size() const { return bones_.size(); }
    const Bone& bone(size_t i) const { return bones_[i]; }
    const std::vector<Bone>& bones() const { return bones_; }
    /// True while every bone's object exists.
    bool alive() const;

    /// Names the three bones of an IK limb.  False (limb unset) when a name is missing.
    bool SetLimb(IKGoal goal, std::string_view upper, std::string_view lower, std::string_view end);
    const Limb& limb(IKGoal goal) const { return limbs_[static_cast<int>(goal)]; }

    /// Puts every bone back to its bind pose.
    void RestoreBindPose() const;

private:
    void Collect(Transform& t, int parent);
    std::vector<Bone> bones_;
    std::array<Limb, kIKGoalCount> limbs_{};
};

/// Rotates `upper` and `lower` (world rotations applied through their transforms) so that
/// the end of the chain reaches `target`, or points at it when out of reach, bending in the
/// plane the limb already bends in.  `weight` in [0, 1] blends from the current pose.
void SolveTwoBone(Transform& upper, Transform& lower, const Transform& end, const Vec3& target,
                  float weight);

} // namespace eng::anim
