#include "engine/render/RestPlan.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace eng {

namespace {
// A body bent by its bones looks as it did while they stand as they stood.
void MixPose(uint64_t& h, const MeshRenderer& mr) {
    if (const SkinPose* pose = mr.pose()) Mix(h, pose->bones.data(), pose->bones.size() * sizeof(Mat4));
}

// What a crowd looks like this frame: its cards, its look and where its motion stands.
uint64_t CrowdLook(const CrowdRenderer& c) {
    uint64_t h = kHashSeed;
    const void* ids[2] = {&c, c.sharedMaterial().get()};
    MixValue(h, ids);
    MixValue(h, c.version());
    MixValue(h, c.clock());
    MixValue(h, c.cheerAge());
    if (const Material* m = c.sharedMaterial().get()) {
        const void* tex = m->mainTexture().get();
        MixValue(h, tex);
        MixValue(h, m->color());
    }
    return h;
}
} // namespace

uint64_t FrameSignature(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, int TW, int TH,
                        uint64_t overlay, uint64_t& view, bool& moved) {
    uint64_t h = kHashSeed;
    for (int v : {W, H, TW, TH}) MixValue(h, v);
    for (Camera* c : cams) {
        const Mat4 vp = c->projectionMatrix() * c->viewMatrix();
        MixValue(h, vp);
        MixValue(h, c->transform().position());
        MixValue(h, c->backgroundColor);
        MixValue(h, c->orthographic);
    }
    const bool movedBefore = moved;
    moved = h != view;
    view = h;
    if (moved && movedBefore) return 0;
    MixValue(h, overlay);
    for (const auto& ref : reg.renderers()) {
        Renderer* r = ref.get();
        MeshRenderer* mr = DrawnMesh(r);
        if (!mr) continue;
        const Material& m = *r->sharedMaterials[0];
        const void* ids[4] = {mr->mesh.get(), &m, m.shader(), m.mainTexture().get()};
        MixValue(h, ids);
        MixValue(h, mr->mesh->version);
        MixPose(h, *mr);
        MixValue(h, r->transform().localToWorld());
        MixValue(h, ColorOf(m));
        MixValue(h, r->castShadows);
    }
    for (const auto& ref : reg.renderers())
        if (CrowdRenderer* c = DrawnCrowd(ref.get())) MixValue(h, CrowdLook(*c));
    for (const auto& ref : reg.trails()) {
        TrailRenderer* t = ref.get();
        if (!t || !t->isActiveAndEnabled() || !t->sharedMaterial) continue;
        const void* id = t->sharedMaterial.get();
        MixValue(h, id);
        MixValue(h, ColorOf(*t->sharedMaterial));
        MixValue(h, t->startWidth);
        MixValue(h, t->endWidth);
        for (const auto& p : t->points()) MixValue(h, p.position);
    }
    return h | 1;
}

bool RestPlanner::Plan(const std::vector<Camera*>& cams, const RenderRegistry& reg, int W, int H, uint64_t overlay, bool whole,
                       MeshInfoCache& meshes, const Vec3& shadowDir, std::vector<ClipBox>& out) {
    out.clear();
    ++frameNo_;
    // The view: one camera standing still for a while.
    uint64_t camHash = kHashSeed;
    for (Camera* c : cams) {
        MixValue(camHash, c->projectionMatrix() * c->viewMatrix());
        MixValue(camHash, c->backgroundColor);
    }
    MixValue(camHash, W);
    MixValue(camHash, H);
    if (camHash != camera_) { camera_ = camHash; still_ = 0; } else if (still_ < 1000) ++still_;
    const bool overlayChanged = overlay != overlay_;
    overlay_ = overlay;
    if (cams.size() != 1) { valid_ = false; seen_.clear(); return false; }
    // A view that moves or has only just stopped keeps nothing yet: where each thing lies is
    // first noted the frame before the kept frame is drawn whole.
    if (still_ < kStillFrames - 1) { valid_ = false; seen_.clear(); return false; }
    const Mat4 vp = cams[0]->projectionMatrix() * cams[0]->viewMatrix();
    const Mat4 shadow = ShadowMatrix(shadowDir, 0.01f);
    // Where each renderer and trail lies now and whether it looks as it did: what changed
    // is drawn again where it is now and where it was.
    std::vector<ClipBox> changed;
    std::vector<Vec3> pts;
    auto note = [&](const void* key, uint64_t hash, const ClipBox& rect) {
        Sighting& st = seen_[key];
        if (st.frame + 1 != frameNo_ || st.hash != hash) {
            changed.push_back(rect);
            changed.push_back(st.rect); // empty when new
        }
        st.hash = hash;
        st.rect = rect;
        st.frame = frameNo_;
    };
    for (const auto& ref : reg.renderers()) {
        Renderer* r = ref.get();
        MeshRenderer* mr = DrawnMesh(r);
        if (!mr) continue;
        const Material& m = *r->sharedMaterials[0];
        uint64_t h = kHashSeed;
        const void* ids[4] = {mr->mesh.get(), &m, m.shader(), m.mainTexture().get()};
        MixValue(h, ids);
        MixValue(h, mr->mesh->version);
        MixPose(h, *mr);
        const Mat4 model = r->transform().localToWorld();
        MixValue(h, model);
        MixValue(h, ColorOf(m));
        MixValue(h, r->castShadows);
        const auto it = seen_.find(r);
        if (it != seen_.end() && it->second.frame + 1 == frameNo_ && it->second.hash == h) {
            it->second.frame = frameNo_; // as it was: no need to work out where it lies
            continue;
        }
        const MeshInfo* g = &meshes.Get(mr->mesh);
        const SkinPose* pose = mr->pose();
        const Vec3 lo = pose ? pose->boundsMin : g->boundsMin, hi = pose ? pose->boundsMax : g->boundsMax;
        pts.clear();
        for (int c = 0; c < 8; ++c) {
            const Vec3 p((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
            const Vec4 wp = model * Vec4(p, 1);
            pts.push_back(Vec3(wp));
            if (r->castShadows) pts.push_back(Vec3(shadow * wp)); // its flat shadow on the ground
        }
        note(r, h, Cover(vp, W, H, pts));
    }
    for (const auto& ref : reg.renderers()) {
        const CrowdRenderer* c = DrawnCrowd(ref.get());
        if (!c) continue;
        pts.clear();
        for (int k = 0; k < 8; ++k)
            pts.push_back(Vec3((k & 1) ? c->boundsMax().x : c->boundsMin().x, (k & 2) ? c->boundsMax().y : c->boundsMin().y,
                               (k & 4) ? c->boundsMax().z : c->boundsMin().z));
        note(c, CrowdLook(*c), Cover(vp, W, H, pts));
    }
    for (const auto& ref : reg.trails()) {
        TrailRenderer* t = ref.get();
        if (!t || !t->isActiveAndEnabled() || !t->sharedMaterial || t->points().size() < 2) continue;
        uint64_t h = kHashSeed;
        pts.clear();
        for (const auto& p : t->points()) {
            MixValue(h, p.position);
            const float r = std::max(t->startWidth, t->endWidth);
            pts.push_back(p.position + Vec3(r));
            pts.push_back(p.position - Vec3(r));
        }
        MixValue(h, ColorOf(*t->sharedMaterial));
        note(t, h, Cover(vp, W, H, pts));
    }
    // What is no longer drawn is drawn over where it was.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.frame != frameNo_) {
            changed.push_back(it->second.rect);
            it = seen_.erase(it);
        } else {
            ++it;
        }
    }
    const bool wasValid = valid_;
    valid_ = still_ >= kStillFrames;
    if (!valid_) return false;
    if (!wasValid || overlayChanged || whole) return true; // drawn whole into the kept frame
    // Touching parts joined until none touch (nothing blended is drawn twice over a pixel),
    // at most a few; drawn whole when that is most of the frame.
        for (const ClipBox& b : changed)
        if (!b.Empty()) out.push_back(b);
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < out.size() && !joined; ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (out[i].Meets(out[j], 8) || out.size() > 4) {
                    out[i].Add(out[j]);
                    out.erase(out.begin() + std::ptrdiff_t(j));
                    joined = true;
                    break;
                }
    }
    int64_t area = 0;
    for (const ClipBox& b : out) area += b.Area();
    if (area * 2 > int64_t(W) * H) out.clear(); // most of it: drawn whole
    else if (out.empty()) out.push_back(ClipBox{0, 0, 1, 1}); // only the overlay's signature moved: one pixel
    return true;
}

const ClipBox* RestPlanner::Seen(const void* key) const {
    const auto it = seen_.find(key);
    return it == seen_.end() ? nullptr : &it->second.rect;
}

void RestPlanner::Invalidate() {
    valid_ = false;
    seen_.clear();
}

} // namespace eng
