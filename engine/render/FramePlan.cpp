/*
 * Turns the scene's registry into a FramePlan: trails and crowds once for the frame, then for each
 * camera its matrices and the bodies to draw. Each mesh passes DrawnMesh, gets its level of
 * detail, bounds and view test, and optionally its record in StillBodies and its rectangle from
 * the RestPlanner. StillBodies carries state from frame to frame, so it needs frame numbers that
 * rise by one; the rest is worked out anew each time.
 */
#include "engine/render/FramePlan.h"
#include "engine/render/DrawList.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/RestPlan.h"
#include "engine/render/TrailRenderer.h"
#include <cstring>

namespace eng {

int ModeOf(const Material& m) {
    const Shader* s = m.shader();
    if (!s) return kLit;
    // The name's prefix is tested first, so it wins over the shader's lit flag.
    if (s->name.rfind("Particles/", 0) == 0) return kParticle;
    return s->lit ? kLit : kUnlit;
}

Vec4 ColorOf(const Material& m) {
    if (ModeOf(m) == kParticle) return m.HasColor("_TintColor") ? m.GetColor("_TintColor") : Vec4(0.5f);
    return m.color();
}

// One identity bone, for unskinned meshes drawn along with skinned ones. Being static, its address
// stays valid in any plan that holds it.
const SkinPose& RigidPose() {
    static const SkinPose rigid{{Mat4(1)}, Vec3(0), Vec3(0)};
    return rigid;
}

MeshRenderer* DrawnMesh(Renderer* r) {
    if (!r || !r->isActiveAndEnabled()) return nullptr;
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->mesh || mr->mesh->indices.empty() || r->sharedMaterials.empty() || !r->sharedMaterials[0]) return nullptr;
    return mr;
}

CrowdRenderer* DrawnCrowd(Renderer* r) {
    if (!r || !r->isActiveAndEnabled()) return nullptr;
    auto* c = dynamic_cast<CrowdRenderer*>(r);
    return c && !c->members.empty() ? c : nullptr;
}

void StillBodies::Note(const void* key, uint64_t built, const Mat4& model, uint64_t frame, bool& settled, bool& fresh) {
    Track& t = tracks_[key];
    // A second camera's note in the same frame skips the update and gets the first one's answers;
    // counting it would end or hurry the run.
    if (t.frame != frame) {
        // A frame missed, new data or any changed bit of the matrix starts the count again.
        const bool same = t.frame + 1 == frame && t.built == built && std::memcmp(&t.model, &model, sizeof model) == 0;
        t.fresh = t.built != built;
        // A body first noted in frame 100 has 0 here and, unchanged, reaches 30 and settles in
        // frame 130.
        t.still = same ? std::min(t.still + 1, kFrames) : 0;
        t.built = built;
        t.model = model;
        t.frame = frame;
    }
    settled = t.still >= kFrames;
    fresh = t.fresh;
}

void StillBodies::Sweep(uint64_t frame) {
    // A body last noted in frame 10 survives the sweep of frame 12 and goes in that of 13.
    for (auto it = tracks_.begin(); it != tracks_.end();) it = it->second.frame + 2 < frame ? tracks_.erase(it) : std::next(it);
}

FramePlan PlanFrame(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, MeshInfoCache& meshes,
                    std::vector<ClipBox> parts, const RestPlanner* rest, StillBodies* still, uint64_t frame) {
    FramePlan plan;
    plan.width = W;
    plan.height = H;
    plan.parts = std::move(parts);
    for (const auto& ref : reg.trails()) {
        TrailRenderer* t = ref.get();
        if (t && t->isActiveAndEnabled() && t->sharedMaterial && t->points().size() >= 2) plan.trails.push_back(t);
    }
    for (const auto& ref : reg.renderers())
        if (CrowdRenderer* c = DrawnCrowd(ref.get())) plan.crowds.push_back(c);
    for (Camera* cam : cams) {
        PlannedCamera pc;
        pc.view = cam->viewMatrix();
        pc.proj = cam->projectionMatrix();
        pc.viewProj = pc.proj * pc.view;
        pc.position = cam->transform().position();
        pc.background = cam->backgroundColor;
        // Clip space is two units high, hence the half: a factor of 1.5 on 720 rows gives 540
        // pixels.
        pc.pixelsAtOne = std::abs(pc.proj[1][1]) * float(H) * 0.5f;
        pc.mirrors = glm::determinant(glm::mat3(pc.view)) < 0; // the game's frame is left-handed
        pc.fogDensity = cam->orthographic ? 0.f : 0.004f;
        for (const auto& ref : reg.renderers()) {
            MeshRenderer* mr = DrawnMesh(ref.get());
            if (!mr) continue;
            PlannedBody b;
            b.renderer = mr;
            b.material = mr->sharedMaterials[0].get();
            b.model = mr->transform().localToWorld();
            // The plan takes its own share of the level, which keeps the mesh alive while the plan
            // exists.
            b.mesh = LevelForSize(mr->mesh, b.model, pc.viewProj, pc.pixelsAtOne);
            if (b.mesh->indices.empty()) continue; // too small to be seen at all
            b.info = &meshes.Get(b.mesh);
            b.transparent = b.material->shader() && b.material->shader()->transparent;
            b.dist = glm::length(Vec3(b.model[3]) - pc.position);
            b.castShadows = mr->castShadows;
            b.pose = mr->pose();
            b.boundsMin = b.pose ? b.pose->boundsMin : b.info->boundsMin;
            b.boundsMax = b.pose ? b.pose->boundsMax : b.info->boundsMax;
            // Must follow the bounds above: the rigid pose's own are zero, and would shrink the
            // body to a point in the view test.
            if (!b.pose && mr->withSkins) b.pose = &RigidPose();
            b.inView = InView(pc.viewProj * b.model, b.boundsMin, b.boundsMax);
            // The stamp is that of the level picked here, so a change of level can also restart
            // the count.
            if (still) still->Note(mr, b.info->built, b.model, frame, b.settled, b.fresh);
            // Left empty otherwise, which means it may draw anywhere.
            if (!plan.parts.empty() && rest)
                if (const ClipBox* seen = rest->Seen(mr)) b.rect = *seen;
            pc.bodies.push_back(std::move(b));
        }
        plan.cameras.push_back(std::move(pc));
    }
    return plan;
}

} // namespace eng
