#pragma once
// The passes of a camera, each adding its items to the frame's DrawList from the
// FramePlan, in drawing order: the clear, opaque bodies (nearest first) and ground layers
// (highest first), the flat shadows of what stands on the ground, the soft edges of thin
// bars, blended bodies (farthest first), the trails.  Free of GL: they run headless.
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePlan.h"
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
        uint64_t frame = 0;
    };
    std::unordered_map<const void*, Cast> casts;
    /// Forgets casters not seen for a while.
    void Sweep(uint64_t frame);
};

struct PassContext {
    explicit PassContext(const FramePlan& p) : plan(p) {}
    const FramePlan& plan;
    Vec3 lightDir{0, 1, 0};  // towards the sun
    Vec3 shadowDir{0, -1, 0}; // along which shadows fall
    /// Flat textured meshes sample one texture level where GL would pick that level anyway.
    bool plainSampling = true;
    /// The texels of a texture's image (0 x 0 when it has none).
    std::function<Vec2(Texture&)> textureSize;
    ShadowCache* shadows = nullptr; // null: worked out every frame
    /// Where each renderer was last seen lying on the kept frame (parts at rest); may be null.
    std::function<const ClipBox*(const void*)> seen;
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
