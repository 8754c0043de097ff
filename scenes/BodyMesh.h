#pragma once
// A footballer's body as smooth skin over the players' rig: the torso, the arms
// and the legs are lathed round the bones as they stand at rest, each ring of
// vertices following the bones around it (two bones blend across a joint, so an
// elbow or a knee bends instead of breaking).  The body comes in one piece per
// kind of cloth (shirt, shorts, bare skin, socks); pieces meet on shared rings,
// so no gap opens between them however the figure moves.  Head, hands and boots
// stay parts on their bones.
#include "engine/animation/SkinnedMesh.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace eng { class World; class SceneObject; class Material; class Mesh; }

enum class BodyCloth { Shirt, Shorts, Skin, Socks };
inline constexpr int kBodyClothCount = 4;

struct BodyShape {
    float build = 1;          ///< girth of the torso and limbs
    bool longSleeves = false; ///< the shirt down to the wrists (a keeper's)
    bool longShorts = false;  ///< the shorts down to the knees (a keeper's)
    /// Cloths the game may turn see-through (a kit seen from behind): their pieces are
    /// closed by shallow cones reaching into the next piece, where they stay hidden, not by
    /// flat caps that would show through them (two see-through cloths close each other).
    std::array<bool, kBodyClothCount> seeThrough{};
};

struct BodyPiece {
    BodyCloth cloth = BodyCloth::Shirt;
    std::shared_ptr<eng::Mesh> mesh;                ///< rest shape, in the figure's space
    std::vector<eng::anim::VertexWeights> weights;  ///< per vertex, into BodyMeshes::bones
};

struct BodyMeshes {
    std::vector<std::string> bones;
    std::vector<BodyPiece> pieces;
    float chestDepth = 0; ///< how far the shirt's front stands before the chest bone
};

/// The object named `name` anywhere under `figure` (a bone of its rig), or null.
eng::SceneObject* FindBone(eng::SceneObject& figure, const std::string& name);

/// The body comes in levels of detail, 0 the finest: the coarser ones have fewer slices
/// round the torso and the limbs and fewer rings along them, for a figure covering few pixels.
inline constexpr int kBodyLevels = 5;
/// The pixels a metre covers on screen below which `level` is drawn (0 for level 0).
float BodyLevelBelow(int level);

/// The body around the rig under `figure` as it stands now (its rest pose), at a level
/// of detail.  Each piece is a closed surface (flat caps where it meets the next inside
/// the body; see BodyShape::seeThrough).  Empty when a bone of the rig is missing.
BodyMeshes BuildBodyMeshes(eng::SceneObject& figure, const BodyShape& shape, int level = 0);

/// Builds the body and dresses it: one skinned child object of `figure` per piece, in
/// the material of its cloth (a piece whose material is null is left out), with its
/// coarser levels.  Returns
/// the chest depth (0 when nothing was made).
float DressSkinnedBody(eng::World& w, eng::SceneObject& figure, const BodyShape& shape,
                       const std::array<std::shared_ptr<eng::Material>, kBodyClothCount>& materials);
