// Flat shadows of lit opaque casters standing above the ground, all of a camera's in one
// draw.  Every caster's triangles are projected onto the ground along the light; of a
// closed surface only the faces towards the light are kept (they cover its whole shadow),
// and a convex one's shadow is the outline of its points' shadows, whose edge is soft: a
// rim fading outwards through the soft edges' ramp of alpha, drawn after every shadow's
// inside so that each pixel is still darkened once.  Skinned bodies (and the parts drawn
// with them) are not projected here: each adds a skinned item that the back end bends by
// its bones and presses onto the ground, all of them in one more draw.
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/passes/Passes.h"
#include <cstring>

namespace eng {

namespace {
const Vec4 kShadowColor{0.0f, 0.05f, 0.0f, 0.38f};
}

void ShadowCache::Sweep(uint64_t frame) {
    for (auto it = casts.begin(); it != casts.end();) it = frame - it->second.frame > 120 ? casts.erase(it) : std::next(it);
}

namespace {
constexpr float kRim = 0.07f; // m: how far out a convex caster's shadow fades to nothing
constexpr Vec4 kShadowColour{0.0f, 0.05f, 0.0f, 0.38f};

// A shadow's rim along its outline `hull` (counter-clockwise or not) on the ground at `y`:
// quads of four points, inner then outer at each end.
void Rim(const std::vector<Vec2>& hull, float y, std::vector<Vec3>& rim) {
    if (hull.size() < 3) return;
    Vec2 centre(0);
    for (const Vec2& h : hull) centre += h;
    centre /= float(hull.size());
    const size_t n = hull.size();
    auto outward = [&](size_t i) { // the outline's corner pushed out along its two sides' normals
        const Vec2 p = hull[i], a = hull[(i + n - 1) % n], b = hull[(i + 1) % n];
        Vec2 na(a.y - p.y, p.x - a.x), nb(p.y - b.y, b.x - p.x);
        if (glm::dot(na, p - centre) < 0) na = -na;
        if (glm::dot(nb, p - centre) < 0) nb = -nb;
        Vec2 d = glm::normalize(glm::normalize(na) + glm::normalize(nb));
        return p + d * kRim;
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vec2 oi = outward(i), oj = outward(j);
        for (const Vec2& q : {hull[i], oi, hull[j], oj}) rim.push_back(Vec3(q.x, y, q.y));
    }
}
} // namespace

int AddShadows(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    const Mat4 shadow = ShadowMatrix(ctx.shadowDir, 0.01f);
    std::vector<Vec3> out, rim; // the insides' triangles, the rims' quads
    const size_t start = 0;
    std::vector<Vec2> hullPts, hull;
    std::vector<Vec3> world;
    ShadowCache local;
    ShadowCache& cache = ctx.shadows ? *ctx.shadows : local;
    int casters = 0;
    ClipBox rect;
    bool anywhere = false;
    for (const PlannedBody* bp : OpaqueBodies(cam)) {
        const PlannedBody& b = *bp;
        if (!b.castShadows || ModeOf(*b.material) != kLit) continue;
        const MeshInfo& g = *b.info;
        const float top = Vec3(b.model * Vec4(0, b.boundsMax.y, 0, 1)).y;
        const float bottom = Vec3(b.model * Vec4(0, b.boundsMin.y, 0, 1)).y;
        if (std::max(top, bottom) < 0.05f || std::max(top, bottom) > 12.f) continue; // ground and backdrop
        if (b.pose) {
            // A body bent by its bones: its shadow is the same bent body pressed onto the
            // ground, drawn by the skinned program (all of them in one draw once joined).
            DrawItem it;
            it.camera = uint8_t(camera);
            it.pass = Pass::Shadows;
            it.source = DrawItem::Source::Skinned;
            it.mesh = b.mesh.get();
            it.info = b.info;
            it.pose = b.pose;
            it.model = b.model;
            it.onto = shadow;
            it.program = kFlat;
            it.color = kShadowColor;
            it.rect = b.rect;
            list.Add(it);
            ++casters;
            continue;
        }
        anywhere = anywhere || b.rect.Empty();
        rect.Add(b.rect);
        const Mesh& m = *b.mesh;
        const Mat4 toGround = shadow * b.model;
        ShadowCache::Cast& cached = cache.casts[b.renderer];
        cached.frame = ctx.frame;
        if (cached.mesh.lock() == b.mesh && cached.version == m.version && cached.light == ctx.lightDir &&
            std::memcmp(&cached.toGround, &toGround, sizeof(Mat4)) == 0) {
            out.insert(out.end(), cached.verts.begin(), cached.verts.end());
            rim.insert(rim.end(), cached.rim.begin(), cached.rim.end());
            ++casters;
            continue;
        }
        const size_t first = out.size(), firstRim = rim.size();
        if (g.convex) {
            // A convex part's shadow is one polygon: its outline, as a fan.
            hullPts.clear();
            float groundY = 0;
            for (const Vec3& p : m.positions) {
                const Vec3 q = Vec3(toGround * Vec4(p, 1));
                hullPts.push_back({q.x, q.z});
                groundY = q.y;
            }
            GroundHull(hullPts, hull);
            for (size_t k = 1; k + 1 < hull.size(); ++k)
                for (const Vec2& h : {hull[0], hull[k], hull[k + 1]})
                    out.push_back(Vec3(h.x, groundY, h.y));
            Rim(hull, groundY, rim);
        } else {
            world.resize(m.positions.size());
            for (size_t i = 0; i < m.positions.size(); ++i) world[i] = Vec3(b.model * Vec4(m.positions[i], 1));
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const uint32_t a = m.indices[i], bb = m.indices[i + 1], c = m.indices[i + 2];
                if (a >= m.positions.size() || bb >= m.positions.size() || c >= m.positions.size()) continue;
                if (g.closed && glm::dot(glm::cross(world[bb] - world[a], world[c] - world[a]), ctx.lightDir) <= 0) continue;
                for (uint32_t k : {a, bb, c}) out.push_back(Vec3(toGround * Vec4(m.positions[k], 1)));
            }
        }
        cached.mesh = b.mesh;
        cached.version = m.version;
        cached.toGround = toGround;
        cached.light = ctx.lightDir;
        cached.verts.assign(out.begin() + std::ptrdiff_t(first), out.end());
        cached.rim.assign(rim.begin() + std::ptrdiff_t(firstRim), rim.end());
        ++casters;
    }
    if (out.size() > start) {
        // The insides first, then the rims: a pixel darkened once is darkened by an inside
        // wherever one covers it.
        const size_t firstIndex = list.coloredIndices.size();
        const uint32_t colour = PackColor(kShadowColour);
        uint32_t base = uint32_t(list.coloredVertices.size());
        for (const Vec3& p : out) {
            list.coloredIndices.push_back(uint32_t(list.coloredVertices.size()));
            list.coloredVertices.push_back({p, Vec2(kEdgeRampIn, 0.5f), colour});
        }
        base = uint32_t(list.coloredVertices.size());
        for (size_t q = 0; q + 3 < rim.size(); q += 4, base += 4) {
            for (size_t k = 0; k < 4; ++k)
                list.coloredVertices.push_back({rim[q + k], Vec2(k % 2 ? kEdgeRampOut : kEdgeRampIn, 0.5f), colour});
            list.coloredIndices.insert(list.coloredIndices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
        DrawItem it;
        it.camera = uint8_t(camera);
        it.pass = Pass::Shadows;
        it.source = DrawItem::Source::Dynamic;
        it.colored = true;
        it.first = uint32_t(firstIndex);
        it.count = uint32_t(list.coloredIndices.size() - firstIndex);
        it.program = kUnlit | kTextured | kVertexColor;
        it.ramp = true;
        it.color = Vec4(1);
        it.rect = anywhere ? ClipBox{} : rect;
        list.Add(it);
    }
    return casters;
}

} // namespace eng
