// The crowds: each one draw of its cards in view, first of the opaque bodies: the cards hide
// most of the stands behind them, whose pixels then fail the depth test.  The cards go
// round the bowl in wedges; a view from inside it sees one run of them (the rest lies
// behind or beside it), and only that run is drawn: the GPU moves no card out of sight.
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/passes/Passes.h"

namespace eng {

bool CrowdRun(const CrowdRenderer& c, const Mat4& viewProj, uint32_t& first, uint32_t& count) {
    const auto& wedges = c.wedges();
    const size_t n = wedges.size();
    std::vector<bool> seen(n);
    size_t any = 0;
    for (size_t i = 0; i < n; ++i) any += seen[i] = InView(viewProj, wedges[i].lo, wedges[i].hi);
    if (!any) return false;
    // The run is the ring less its longest stretch of wedges out of view (going round twice
    // finds a stretch across the seam too).
    size_t gapLen = 0, gapStart = 0, stretch = 0;
    for (size_t i = 0; i < 2 * n; ++i) {
        stretch = seen[i % n] ? 0 : stretch + 1;
        if (stretch > gapLen && stretch <= n) {
            gapLen = stretch;
            gapStart = (i + 1 - stretch) % n;
        }
    }
    const size_t startWedge = (gapStart + gapLen) % n, wedgesInRun = n - gapLen;
    first = wedges[startWedge].first;
    count = 0;
    for (size_t k = 0; k < wedgesInRun; ++k) count += wedges[(startWedge + k) % n].count;
    return true;
}

void AddCrowds(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    for (CrowdRenderer* c : ctx.plan.crowds) {
        uint32_t first = 0, count = 0;
        if (!CrowdRun(*c, cam.viewProj, first, count)) continue;
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = Pass::Opaque;
        it.source = DrawItem::Source::Crowd;
        it.crowd = c;
        it.first = first;
        it.count = count;
        it.depth = -1;
        const Material* m = c->sharedMaterial().get();
        it.material = m;
        it.texture = m ? m->mainTexture().get() : nullptr;
        it.program = kUnlit | kTextured;
        it.color = m ? m->color() : Vec4(1);
        if (!ctx.plan.parts.empty() && ctx.seen)
            if (const ClipBox* r = ctx.seen(c)) it.rect = *r;
        list.Add(it);
    }
}

} // namespace eng
