#pragma once
// The passes of a camera, each adding its items to the frame's DrawList from the
// FramePlan, in drawing order: the clear, opaque bodies (nearest first) and ground layers
// (highest first), the flat shadows of what stands on the ground, the soft edges of thin
// bars, blended bodies (farthest first), the trails.  Free of GL: they run headless.
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePlan.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class CrowdRenderer;
class Texture;

/// Each caster's flat shadow as last worked out, kept while it stands where it stood (the
/// goal frame, a still figure): projecting and outlining it again gives the same.
struct ShadowCache {
    struct Cast {
        Mat4 toGround{0};
        Vec3 light{0};
        std::weak_ptr<Mesh> mesh;
        uint64_t version = 0;
        std::vector<Vec3> verts;
        std::vector<Vec3> rim; // a convex caster's soft rim: quads of four points
        uint64_t frame = 0;
    };
    std::unordered_map<const void*, Cast> casts;
    /// Forgets casters not seen for a while.
    void Sweep(uint64_t frame);
};

/// Each mesh's edges between triangles (its points welded where they meet), for the fringes
/// along silhouettes: worked out once per shape, kept while its triangles stay the same.
struct EdgeCache {
    // Meshes with fringes are small (kFringePoints): 16-bit indices halve what is kept.
    using Index = uint16_t;
    static constexpr Index kNoFace = 0xFFFF;
    struct Edge {
        Index a, b;   // its ends (indices of the mesh's points)
        Index f0, f1; // the triangles on its two sides (f1 kNoFace: an open edge)
        Index c0, c1; // the point of each across from the edge (inwards, seen on that side)
    };
    struct Edges {
        std::weak_ptr<Mesh> mesh;
        uint64_t shape = 0; // the triangles' hash and the number of points they were found for
        std::vector<Edge> list;
        uint64_t frame = 0;
    };
    std::unordered_map<const Mesh*, Edges> meshes;
    static void Build(const Mesh& m, Edges& e);
    /// Forgets meshes not seen for a while, or gone.
    void Sweep(uint64_t frame);
};

struct PassContext {
    explicit PassContext(const FramePlan& p) : plan(p) {}
    const FramePlan& plan;
    Vec3 lightDir{0, 1, 0};  // towards the sun
    Vec3 shadowDir{0, -1, 0}; // along which shadows fall
    /// Flat textured meshes sample one texture level where GL would pick that level anyway.
    bool plainSampling = true;
    /// Opaque bodies get a soft fringe along their silhouettes (EdgePass).
    bool fringes = true;
    /// The texels of a texture's image (0 x 0 when it has none).
    std::function<Vec2(Texture&)> textureSize;
    ShadowCache* shadows = nullptr; // null: worked out every frame
    /// Where each renderer was last seen lying on the kept frame (parts at rest); may be null.
    std::function<const ClipBox*(const void*)> seen;
    EdgeCache* edges = nullptr;     // null: worked out every frame
    /// A texture's colour near a point of it (white when it has no image): a fringe's colour.
    std::function<Vec4(Texture&, Vec2 uv)> textureColor;
    uint64_t frame = 0;
};

/// The camera's bodies drawn opaque, in the order the opaque passes draw them.
std::vector<const PlannedBody*> OpaqueBodies(const PlannedCamera& cam);
/// Whether a body is a flat layer on the ground (pitch markings over grass).
bool OnGround(const PlannedBody& b);

void AddClear(const PassContext& ctx, int camera, DrawList& list);
void AddOpaque(const PassContext& ctx, int camera, DrawList& list);
/// Returns the number of casters.
int AddShadows(const PassContext& ctx, int camera, DrawList& list);
void AddEdges(const PassContext& ctx, int camera, DrawList& list);
void AddTransparent(const PassContext& ctx, int camera, DrawList& list);
void AddTrails(const PassContext& ctx, int camera, DrawList& list);
/// The crowds in view, each one draw, first of the opaque ones (see CrowdPass.cpp).
void AddCrowds(const PassContext& ctx, int camera, DrawList& list);
/// The run of a crowd's cards in view, going round the bowl from `first` (which may run on
/// past its last card into the first ones again); false when none is.
bool CrowdRun(const CrowdRenderer& c, const Mat4& viewProj, uint32_t& first, uint32_t& count);
/// After batching: the program and sampling of each single mesh (a lit flat plane's light
/// once per draw; a plane's texture level where GL would pick one).
void ResolveLooks(const PassContext& ctx, DrawList& list);

} // namespace eng
