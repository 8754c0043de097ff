#pragma once
// A figure's animation data as one resource: its rig (bones with their bind
// pose), IK limbs, clips and controllers.  Written by the asset generators as
// JSON, read by scene builders, which create the bones as scene objects.
#include "engine/animation/Controller.h"
#include "engine/animation/Skeleton.h"
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng { class World; class SceneObject; }

namespace eng::anim {

struct RigBone {
    std::string name;
    std::string parent;          ///< "" for a bone directly under the figure's object
    Vec3 position{0};            ///< local bind position, metres
    Quat rotation{1, 0, 0, 0};   ///< local bind rotation
};

struct AnimationSet {
    std::vector<RigBone> rig;    ///< parents before children
    std::map<std::string, std::array<std::string, 3>> limbs; ///< "LeftHand"/"RightHand" -> upper, lower, end
    std::map<std::string, std::shared_ptr<Clip>> clips;
    std::map<std::string, std::shared_ptr<Controller>> controllers; ///< finalised when loaded

    /// The controller named `name`, or null.
    std::shared_ptr<const Controller> controller(const std::string& name) const;
};

/// Writes `set` as JSON.  False with a reason when the file cannot be written.
bool SaveAnimationSet(const AnimationSet& set, const std::string& file, std::string* error = nullptr);
/// Reads a file written by SaveAnimationSet and finalises its controllers.  None with a
/// reason for a missing file, bad JSON, or a controller naming a missing clip or state.
std::optional<AnimationSet> LoadAnimationSet(const std::string& file, std::string* error = nullptr);
/// The same for a resource path ("Keeper/keeper" -> <resources>/Keeper/keeper.json).
std::optional<AnimationSet> LoadAnimationResource(const std::string& resourcePath, std::string* error = nullptr);

/// Creates the rig's bones as child objects of `figure` (in rig order).
void BuildRig(World& world, SceneObject& figure, const AnimationSet& set);
/// Sets the skeleton's IK limbs from the set's limb names.
void ApplyLimbs(Skeleton& skeleton, const AnimationSet& set);

} // namespace eng::anim
