#pragma once
// Meshes as plain vertex data in the object's space: positions, normals, texture
// coordinates and triangles.  The back end uploads them; `version` grows with
// every change so it knows when to upload again.
#include "engine/core/Math.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// Most bones a skinned mesh's pose may have for the back end to bend it as it draws it.
constexpr size_t kMaxSkinBones = 20;

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;     ///< one per position (may be empty: the back end derives flat ones)
    std::vector<Vec2> uvs;         ///< one per position (may be empty)
    std::vector<uint32_t> indices; ///< three per triangle, counter-clockwise seen from outside
    /// A body bent by bones (drawn skinned, its renderer's SkinPose moving it): per position
    /// the bones it follows (rows of the pose) and how much, the weights adding up to 1.
    /// Empty for a rigid mesh.
    std::vector<std::array<uint8_t, 4>> skinBones;
    std::vector<Vec4> skinWeights;
    bool skinned() const { return !positions.empty() && skinWeights.size() == positions.size() && skinBones.size() == positions.size(); }
    uint64_t version = 1;
    /// After editing the data: the back end uploads it again, and a coarser version made
    /// from the old shape no longer stands for it.
    void Changed() {
        ++version;
        coarser.reset();
    }

    /// The same shape with fewer triangles, drawn instead of this one while a unit of
    /// the mesh's space covers fewer than `coarserBelow` pixels on screen (far away or
    /// small), so that the outline differs by under a pixel.  It may have its own.
    std::shared_ptr<Mesh> coarser;
    float coarserBelow = 0;

    // ---- simple shapes, centred on the origin; round ones come with coarser versions ----
    static std::shared_ptr<Mesh> Box(const Vec3& size);
    static std::shared_ptr<Mesh> Sphere(float radius, int slices = 16, int stacks = 12);
    /// Along y, full `height` from end cap to end cap.
    static std::shared_ptr<Mesh> Capsule(float radius, float height, int slices = 12);
    /// Along y, full `height`.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int slices = 12);
    /// A flat rectangle in the x-z plane facing +y.
    static std::shared_ptr<Mesh> Plane(float width, float depth);
    /// A flat rectangle in the x-y plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float width, float height);
};

} // namespace eng
