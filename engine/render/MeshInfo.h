#pragma once
// What the renderer works out once per mesh and keeps while the mesh stays as it is:
// its vertices as drawn (normals derived where the mesh has none), its bounds, and the
// facts the passes plan with (a closed surface, convex, flat).  No GL: the back end
// uploads `vertices` when `built` changes.
#include "engine/core/Math.h"
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Mesh;

/// One vertex as the back end draws it.
struct RenderVertex {
    Vec3 p, n;
    Vec2 uv;
};

struct MeshInfo {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    /// Which building of the data this is: unique across meshes and their changes.
    uint64_t built = 0;
    /// The vertices (a batch moves them to the world with others).
    std::vector<RenderVertex> vertices;
    bool small = false;
    int indexCount = 0;
    Vec3 boundsMin{0}, boundsMax{0};
    // A closed surface (every edge between two triangles, wound the same way) hides its
    // inner faces from a camera outside it: those are culled, and its flat shadow needs
    // only the faces towards the light.  `outward`: counter-clockwise seen from outside.
    bool closed = false;
    bool outward = true;
    bool convex = false; // closed and convex: its shadow is the outline of its points' shadows
    // One normal for every point (a plane: the pitch, a board): its light is the same all
    // over, worked out once per draw instead of carried to every pixel.
    bool flat = false;
    Vec3 flatNormal{0, 1, 0}, flatPoint{0};
    // A mesh whose points move from frame to frame (a skinned body) keeps its triangles:
    // then its surface is not worked out again.
    size_t points = 0;
    uint64_t trianglesHash = 0;
};

/// Meshes up to this many vertices are small: drawn in one call with others even while they move.
constexpr size_t kBatchVertices = 2048;

/// The renderer's MeshInfo per mesh, worked out again when the mesh changes.
class MeshInfoCache {
public:
    MeshInfo& Get(const std::shared_ptr<Mesh>& mesh);
    /// Calls `gone` for each mesh whose data no longer exists, and forgets it.
    template <class F> void Sweep(F gone) {
        for (auto it = infos_.begin(); it != infos_.end();) {
            if (it->second.source.expired()) {
                gone(it->first);
                it = infos_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void Clear() { infos_.clear(); }

private:
    std::unordered_map<const Mesh*, MeshInfo> infos_;
    uint64_t builds_ = 0;
};

/// The vertices of a mesh as drawn: normals averaged over the faces where it has none.
void BuildVertices(const Mesh& m, std::vector<RenderVertex>& out);
/// Whether the triangles make a closed, consistently wound surface, and convex.
void ClassifySurface(const Mesh& m, MeshInfo& g);

} // namespace eng
