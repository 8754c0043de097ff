// The crowds: each one draw of all its cards, first of the opaque bodies: the cards hide
// most of the stands behind them, whose pixels then fail the depth test.
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/passes/Passes.h"

namespace eng {

void AddCrowds(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    for (CrowdRenderer* c : ctx.plan.crowds) {
        if (!InView(cam.viewProj, c->boundsMin(), c->boundsMax())) continue;
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = Pass::Opaque;
        it.source = DrawItem::Source::Crowd;
        it.crowd = c;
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
