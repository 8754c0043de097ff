// Soft edges: a thin bar whose material has an "_EdgeColor" (the goal frame) gets a fringe
// a pixel and a half wide along both sides of its outline, in that colour and fading
// outwards through a ramp of alpha, so that a bar seen at a slant is not stepped.  Worked
// out on its bounds: the longest side is the bar, the others its thickness.
#include "engine/render/Material.h"
#include "engine/render/passes/Passes.h"

namespace eng {

void AddEdges(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    const Mat4& vp = cam.viewProj;
    const size_t firstIndex = list.indices.size();
    const Material* edgeMat = nullptr;
    for (const PlannedBody* bp : OpaqueBodies(cam)) {
        const PlannedBody& b = *bp;
        if (!b.material->HasColor("_EdgeColor")) continue;
        if (edgeMat && b.material != edgeMat) continue; // one look per frame: the goal frame's
        const MeshInfo& g = *b.info;
        if (!b.inView) continue;
        const Vec3 ext = g.boundsMax - g.boundsMin, centre = (g.boundsMin + g.boundsMax) * 0.5f;
        const int k = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
        const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
        if (ext[k] < 3.f * std::max(ext[o1], ext[o2])) continue; // not a bar
        Vec3 along(0);
        along[k] = ext[k] * 0.5f;
        const Vec3 a = Vec3(b.model * Vec4(centre - along, 1)), e = Vec3(b.model * Vec4(centre + along, 1));
        const float radius =
            0.5f * std::max(ext[o1] * glm::length(Vec3(b.model[o1])), ext[o2] * glm::length(Vec3(b.model[o2])));
        Vec3 side = glm::cross(e - a, cam.position - (a + e) * 0.5f);
        if (glm::length(side) < 1e-6f) continue; // seen end on
        side = glm::normalize(side);
        edgeMat = b.material;
        for (float sign : {1.f, -1.f}) {
            const uint32_t base = uint32_t(list.vertices.size());
            for (const Vec3& p : {a, e}) {
                const float w = (vp * Vec4(p, 1)).w;
                if (w <= 1e-3f) break;
                const float pixel = w / cam.pixelsAtOne; // a pixel's width there
                list.vertices.push_back({p + side * (sign * radius), Vec3(0, 1, 0), Vec2(kEdgeRampIn, 0.5f)});
                list.vertices.push_back({p + side * (sign * (radius + 1.5f * pixel)), Vec3(0, 1, 0), Vec2(kEdgeRampOut, 0.5f)});
            }
            if (list.vertices.size() != base + 4) { list.vertices.resize(base); continue; }
            list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
    if (list.indices.size() == firstIndex || !edgeMat) return;
    DrawItem it;
    it.camera = uint8_t(camera);
    it.pass = Pass::Edges;
    it.source = DrawItem::Source::Dynamic;
    it.first = uint32_t(firstIndex);
    it.count = uint32_t(list.indices.size() - firstIndex);
    it.program = kUnlit | kTextured;
    it.ramp = true;
    it.color = edgeMat->GetColor("_EdgeColor");
    list.Add(it);
}

} // namespace eng
