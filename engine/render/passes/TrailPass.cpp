// Trails: camera-facing ribbons, fading towards the oldest point.  A fast ball leaves
// points a few centimetres apart, hundreds of them at a high frame rate: the ribbon goes
// through those at least kTrailStep pixels apart on screen (the newest and the oldest
// always), each keeping its age.
#include "engine/render/Material.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/passes/Passes.h"
#include <algorithm>

namespace eng {

void AddTrails(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    const Mat4& vp = cam.viewProj;
    const float W = float(ctx.plan.width), H = float(ctx.plan.height);
    constexpr float kTrailStep = 6.f;
    std::vector<Vec3> pts;
    std::vector<float> ages;
    for (TrailRenderer* t : ctx.plan.trails) {
        const auto& all = t->points();
        pts.clear();
        ages.clear();
        Vec2 last(-1e9f);
        for (size_t i = all.size(); i-- > 0;) {
            const Vec3 p = all[i].position;
            const Vec4 c = vp * Vec4(p, 1);
            const Vec2 at = c.w > 1e-4f ? Vec2(c.x, c.y) / c.w * Vec2(W, H) * 0.5f : Vec2(1e9f);
            if (i != 0 && i + 1 != all.size() && c.w > 1e-4f && glm::length(at - last) < kTrailStep) continue;
            last = at;
            pts.push_back(p);
            ages.push_back(float(i) / float(all.size() - 1)); // 0 oldest .. 1 newest
        }
        std::reverse(pts.begin(), pts.end());
        std::reverse(ages.begin(), ages.end());
        const uint32_t base = uint32_t(list.vertices.size());
        const size_t firstIndex = list.indices.size();
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p = pts[i];
            const Vec3 d = pts[std::min(i + 1, n - 1)] - pts[i ? i - 1 : 0];
            Vec3 side = glm::cross(d, cam.position - p);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
            const float width = t->endWidth + (t->startWidth - t->endWidth) * ages[i];
            list.vertices.push_back({p - side * width * 0.5f, Vec3(0, 1, 0), Vec2(ages[i], 0)});
            list.vertices.push_back({p + side * width * 0.5f, Vec3(0, 1, 0), Vec2(ages[i], 1)});
            if (i + 1 < n) {
                const uint32_t b = base + uint32_t(i * 2);
                list.indices.insert(list.indices.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
            }
        }
        if (list.indices.size() == firstIndex) continue;
        const Material& m = *t->sharedMaterial;
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = Pass::Trails;
        it.source = DrawItem::Source::Dynamic;
        it.first = uint32_t(firstIndex);
        it.count = uint32_t(list.indices.size() - firstIndex);
        const int mode = ModeOf(m) == kLit ? kUnlit : ModeOf(m);
        it.program = mode | kFading | kTextured; // the texture bit stays only where it has an image
        it.texture = m.mainTexture().get();
        it.color = ColorOf(m);
        list.Add(it);
    }
}

} // namespace eng
