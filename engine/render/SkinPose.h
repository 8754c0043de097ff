#pragma once
// The pose a skinned mesh is drawn in: plain data, free of GL, that the animation fills and
// the renderer reads (engine/render/Renderer.h: MeshRenderer::skin).
#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include <vector>

namespace eng {

/// Where the bones of a skinned mesh stand now: per bone, the mesh's space at rest to its
/// space now, and the bounds of the shape they bend it to.  Filled by the animation after
/// each frame; the renderer moves the mesh's rest points by it as it draws them.
struct SkinPose {
    static constexpr size_t kMaxBones = kMaxSkinBones;
    std::vector<Mat4> bones;
    Vec3 boundsMin{0}, boundsMax{0};
};

/// The pose of a part that rides rigidly on a bone (MeshRenderer::withSkins): one bone that
/// leaves it as it is, so that it is drawn with the skinned bodies, its place its own.
const SkinPose& RigidPose();

} // namespace eng
