// The body rig shared by the keeper and the outfield players, so one look and one
// set of poses fit both. The figure faces -z, so its left side is +x; a positive
// X turn swings a limb forwards.
#pragma once
#include "engine/animation/AnimationSet.h"
#include <vector>

namespace fkassets {

inline eng::Quat RotZ(float deg) { return glm::angleAxis(glm::radians(deg), eng::Vec3(0, 0, 1)); }
inline eng::Quat RotX(float deg) { return glm::angleAxis(glm::radians(deg), eng::Vec3(1, 0, 0)); }
inline eng::Quat RotY(float deg) { return glm::angleAxis(glm::radians(deg), eng::Vec3(0, 1, 0)); }

/// The bones of a standing figure, parents first. `handPoints` adds a point below each
/// hand, where the keeper's hand IK aims.
inline std::vector<eng::anim::RigBone> BodyRig(bool handPoints) {
    std::vector<eng::anim::RigBone> bones = {
        {"hips", "", {0, 0.95f, 0}, {}},
        {"spine", "hips", {0, 0.2f, 0}, {}},
        {"chest", "spine", {0, 0.25f, 0}, {}},
        {"neck", "chest", {0, 0.18f, 0}, {}},
        {"head", "neck", {0, 0.12f, 0}, {}},
    };
    for (const char* side : {"l", "r"}) {
        const std::string s = side;
        const float x = s == "l" ? 0.19f : -0.19f;
        bones.push_back({"upperarm_" + s, "chest", {x, 0.12f, 0}, {}});
        bones.push_back({"forearm_" + s, "upperarm_" + s, {0, -0.29f, 0}, {}});
        bones.push_back({"hand_" + s, "forearm_" + s, {0, -0.27f, 0}, {}});
        if (handPoints) bones.push_back({"hand_" + s + "_point", "hand_" + s, {0, -0.09f, 0}, {}});
    }
    for (const char* side : {"l", "r"}) {
        const std::string s = side;
        const float x = s == "l" ? 0.1f : -0.1f;
        bones.push_back({"thigh_" + s, "hips", {x, -0.05f, 0}, {}});
        bones.push_back({"shin_" + s, "thigh_" + s, {0, -0.44f, 0}, {}});
        bones.push_back({"foot_" + s, "shin_" + s, {0, -0.42f, 0}, {}});
    }
    return bones;
}

} // namespace fkassets
