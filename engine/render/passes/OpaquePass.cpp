// The clear and the opaque bodies: nearest first, so that hidden pixels fail the depth test
// early; flat ground layers last, the highest first, so that each ground pixel is shaded once.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/passes/Passes.h"
#include <algorithm>

namespace eng {

namespace {
constexpr float kGroundLayerDepth = 1e6f; // beyond any distance in the scene
// Inner faces of a closed opaque surface seen from outside are hidden anyway.
Cull CullOf(const PlannedCamera& cam, const PlannedBody& b, int mode) {
    const MeshInfo& g = *b.info;
    if (!g.closed || mode == kFlat || b.transparent) return Cull::None;
    const Vec3 local = Vec3(glm::inverse(b.model) * Vec4(cam.position, 1));
    if (glm::all(glm::greaterThanEqual(local, b.boundsMin)) && glm::all(glm::lessThanEqual(local, b.boundsMax)))
        return Cull::None;
    const bool mirrored = (glm::determinant(glm::mat3(b.model)) < 0) != cam.mirrors;
    return g.outward != mirrored ? Cull::Back : Cull::Front;
}
} // namespace

bool OnGround(const PlannedBody& b) {
    return b.info->boundsMax.y - b.info->boundsMin.y < 1e-4f && std::abs(b.model[1][1]) > 0.99f;
}

std::vector<const PlannedBody*> OpaqueBodies(const PlannedCamera& cam) {
    std::vector<const PlannedBody*> out;
    for (const PlannedBody& b : cam.bodies)
        if (!b.transparent) out.push_back(&b);
    std::stable_sort(out.begin(), out.end(), [](const PlannedBody* a, const PlannedBody* b) {
        const bool ga = OnGround(*a), gb = OnGround(*b);
        if (ga != gb) return !ga;
        return ga ? a->model[3][1] > b->model[3][1] : a->dist < b->dist;
    });
    return out;
}

void AddClear(const PassContext&, int camera, DrawList& list) {
    DrawItem it;
    it.pass = Pass::Clear;
    it.camera = uint8_t(camera);
    list.Add(it);
}

void AddOpaque(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    for (const PlannedBody& b : cam.bodies) {
        if (b.transparent || !b.inView) continue;
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = OnGround(b) ? Pass::Ground : Pass::Opaque;
        it.depth = it.pass == Pass::Ground ? b.model[3][1] : b.dist;
        it.mesh = b.mesh.get();
        it.info = b.info;
        it.model = b.model;
        it.material = b.material;
        it.texture = b.material->mainTexture().get();
        it.program = ModeOf(*b.material);
        it.color = ColorOf(*b.material);
        it.cull = CullOf(cam, b, it.program);
        it.rect = b.rect;
        it.settled = b.settled;
        it.fresh = b.fresh;
        if (b.pose) {
            it.source = DrawItem::Source::Skinned;
            it.pose = b.pose;
        }
        list.Add(it);
    }
}

void AddTransparent(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    for (const PlannedBody& b : cam.bodies) {
        if (!b.transparent || !b.inView) continue;
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = Pass::Transparent;
        // Blended layers flat on the ground (soft shadows) first, farthest first: whatever
        // else blended shares a pixel with one lies nearer (the opaque ground hides all behind
        // it), and dark layers over each other blend the same in any order.  They then follow
        // each other and join into one draw.
        it.depth = OnGround(b) ? kGroundLayerDepth + b.dist : b.dist;
        it.mesh = b.mesh.get();
        it.info = b.info;
        it.model = b.model;
        it.material = b.material;
        it.texture = b.material->mainTexture().get();
        it.program = ModeOf(*b.material);
        it.color = ColorOf(*b.material);
        it.rect = b.rect;
        if (b.pose && b.pose != &RigidPose()) {
            it.source = DrawItem::Source::Skinned;
            it.pose = b.pose;
        }
        list.Add(it);
    }
}

void ResolveLooks(const PassContext& ctx, DrawList& list) {
    const int W = ctx.plan.width, H = ctx.plan.height;
    for (DrawItem& it : list.items) {
        if (it.pass == Pass::Clear || it.pass == Pass::Shadows || it.pass == Pass::Edges) continue;
        const Vec2 size = it.texture && ctx.textureSize ? ctx.textureSize(*it.texture) : Vec2(0);
        const bool tex = size.x > 0 && size.y > 0;
        if (!tex) it.texture = nullptr;
        int mode = it.program & 3;
        if (it.pass == Pass::Trails) {
            it.program = (it.program & ~kTextured) | (tex ? kTextured : 0);
            continue;
        }
        if (it.source != DrawItem::Source::Mesh) {
            it.program = mode | (tex ? kTextured : 0);
            continue;
        }
        const PlannedCamera& cam = ctx.plan.cameras[it.camera];
        const MeshInfo& g = *it.info;
        if (mode == kLit && g.flat && tex) {
            // As the lit program would light each point of it (seen from either side), with
            // the unlit textured program the backdrops use anyway.
            Vec3 n = glm::normalize(glm::transpose(glm::inverse(glm::mat3(it.model))) * g.flatNormal);
            if (glm::dot(n, cam.position - Vec3(it.model * Vec4(g.flatPoint, 1))) < 0) n = -n;
            const float light = 0.55f + 0.5f * std::max(glm::dot(n, glm::normalize(ctx.lightDir)), 0.f);
            it.color = Vec4(Vec3(it.color) * light, it.color.w);
            mode = kUnlit;
        }
        it.program = mode | (tex ? kTextured : 0);
        it.sampling = {};
        // A trilinear texture blends two levels everywhere: one level sampled plainly is not it.
        if (tex && it.texture->filter == Texture::Filter::Trilinear) continue;
        PlaneMapping pm;
        if (!tex || !ctx.plainSampling ||
            !MapPlane(cam.viewProj, it.model, g.vertices, it.mesh->indices, int(size.x), int(size.y), W, H, pm))
            continue;
        // A flat textured mesh: where GL would take one level all over, that level is sampled
        // plainly; a surface seen at a grazing angle is drawn in two bands, the near one
        // (texture at full size) plainly and the far one with per-pixel levels.
        const int level = OneLevel(pm);
        const int split = level >= 0 ? 0 : RowsAtFullSize(pm);
        if (level >= 0 || split >= int(pm.y1) - 1) it.sampling.level = std::max(level, 0);
        else if (split > 32) it.sampling.split = split;
    }
}

} // namespace eng
