// Soft edges, all of a camera's in one draw, each a fringe fading outwards through a ramp
// of alpha so that an outline seen at a slant is not stepped:
// - a thin bar whose material has an "_EdgeColor" (the goal frame) gets one a pixel and a
//   half wide along both sides, in that colour, worked out on its bounds (the longest side
//   is the bar, the others its thickness);
// - every other opaque body small enough (the figures' parts, the ball, boards) gets one
//   along its silhouette as the camera sees it: the edges between a triangle facing the
//   camera and one facing away (and the open edges of a surface that is not closed), in
//   the body's own colour, lit as its face at that edge.  The body seems the width of the
//   fringe's half larger, as a filtered edge does.
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/passes/Passes.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace eng {

namespace {

constexpr float kFringePixels = 1.5f;  // how far out a fringe fades to nothing
constexpr size_t kFringePoints = 4096; // bodies of more points (stands, the pitch) get none
constexpr float kLeastPixels = 3.f;    // nor those smaller on screen than this

void AddQuad(DrawList& list, const Vec3& a, const Vec3& b, const Vec3& out, float pa, float pb, const Vec4& colour) {
    const uint32_t base = uint32_t(list.coloredVertices.size());
    const uint32_t c = PackColor(colour);
    list.coloredVertices.push_back({a, Vec2(kEdgeRampIn, 0.5f), c});
    list.coloredVertices.push_back({a + out * pa, Vec2(kEdgeRampOut, 0.5f), c});
    list.coloredVertices.push_back({b, Vec2(kEdgeRampIn, 0.5f), c});
    list.coloredVertices.push_back({b + out * pb, Vec2(kEdgeRampOut, 0.5f), c});
    list.coloredIndices.insert(list.coloredIndices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
}

// The goal frame's bars: a fringe along both sides of each, in the edge colour.
bool AddBar(const PlannedCamera& cam, const PlannedBody& b, DrawList& list) {
    const MeshInfo& g = *b.info;
    const Vec3 ext = g.boundsMax - g.boundsMin, centre = (g.boundsMin + g.boundsMax) * 0.5f;
    const int k = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
    if (ext[k] < 3.f * std::max(ext[o1], ext[o2])) return false; // not a bar
    Vec3 along(0);
    along[k] = ext[k] * 0.5f;
    const Vec3 a = Vec3(b.model * Vec4(centre - along, 1)), e = Vec3(b.model * Vec4(centre + along, 1));
    const float radius = 0.5f * std::max(ext[o1] * glm::length(Vec3(b.model[o1])), ext[o2] * glm::length(Vec3(b.model[o2])));
    Vec3 side = glm::cross(e - a, cam.position - (a + e) * 0.5f);
    if (glm::length(side) < 1e-6f) return true; // seen end on
    side = glm::normalize(side);
    const float wa = (cam.viewProj * Vec4(a, 1)).w, we = (cam.viewProj * Vec4(e, 1)).w;
    if (wa <= 1e-3f || we <= 1e-3f) return true;
    const float pa = kFringePixels * wa / cam.pixelsAtOne, pe = kFringePixels * we / cam.pixelsAtOne;
    const Vec4 colour = b.material->GetColor("_EdgeColor");
    for (float sign : {1.f, -1.f})
        AddQuad(list, a + side * (sign * radius), e + side * (sign * radius), side * sign, pa, pe, colour);
    return true;
}

// A point's key for welding: the same place within a hundredth of a millimetre.
std::array<int64_t, 3> PlaceKey(const Vec3& p) {
    return {std::llround(double(p.x) * 1e5), std::llround(double(p.y) * 1e5), std::llround(double(p.z) * 1e5)};
}

} // namespace

void EdgeCache::Build(const Mesh& m, Edges& e) {
    // Points in one place (a seam of texture or normals) are one point here, so that the
    // triangles on both sides of a seam are neighbours.
    const size_t n = m.positions.size();
    std::vector<uint32_t> order(n), weld(n);
    std::iota(order.begin(), order.end(), 0u);
    std::vector<std::array<int64_t, 3>> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = PlaceKey(m.positions[i]);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    for (size_t i = 0; i < n; ++i) weld[order[i]] = i > 0 && keys[order[i]] == keys[order[i - 1]] ? weld[order[i - 1]] : order[i];
    // Every triangle's sides by their welded ends, sorted: a side met twice joins two triangles.
    struct Side { uint64_t key; uint32_t t, k; };
    std::vector<Side> sides;
    sides.reserve(m.indices.size());
    const uint32_t triangles = uint32_t(m.indices.size() / 3);
    for (uint32_t t = 0; t < triangles; ++t)
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t a = m.indices[t * 3 + k], b = m.indices[t * 3 + (k + 1) % 3];
            if (a >= n || b >= n || weld[a] == weld[b]) continue;
            sides.push_back({(uint64_t(std::min(weld[a], weld[b])) << 32) | std::max(weld[a], weld[b]), t, k});
        }
    std::sort(sides.begin(), sides.end(), [](const Side& x, const Side& y) { return x.key < y.key || (x.key == y.key && x.t < y.t); });
    e.list.clear();
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && sides[j].key == sides[i].key) ++j;
        const Side& s0 = sides[i];
        auto at = [&](const Side& s, uint32_t step) { return EdgeCache::Index(m.indices[s.t * 3 + (s.k + step) % 3]); };
        EdgeCache::Edge edge{at(s0, 0), at(s0, 1), EdgeCache::Index(s0.t), kNoFace, at(s0, 2), at(s0, 2)};
        if (j - i >= 2) { // a third triangle on one side (a fin) is left out
            edge.f1 = EdgeCache::Index(sides[i + 1].t);
            edge.c1 = at(sides[i + 1], 2);
        }
        e.list.push_back(edge);
        i = j;
    }
    e.list.shrink_to_fit();
}

void EdgeCache::Sweep(uint64_t frame) {
    for (auto it = meshes.begin(); it != meshes.end();)
        it = frame - it->second.frame > 120 || it->second.mesh.expired() ? meshes.erase(it) : std::next(it);
}

void AddEdges(const PassContext& ctx, int camera, DrawList& list) {
    const PlannedCamera& cam = ctx.plan.cameras[size_t(camera)];
    const size_t firstIndex = list.coloredIndices.size();
    EdgeCache local;
    EdgeCache& cache = ctx.edges ? *ctx.edges : local;
    const Material* edgeMat = nullptr;
    std::vector<uint8_t> front;
    for (const PlannedBody* bp : OpaqueBodies(cam)) {
        const PlannedBody& b = *bp;
        if (!b.inView || OnGround(b)) continue;
        if (b.material->HasColor("_EdgeColor")) {
            if (edgeMat && b.material != edgeMat) continue; // one look per frame: the goal frame's
            if (AddBar(cam, b, list)) edgeMat = b.material;
            continue;
        }
        if (!ctx.fringes) continue;
        // A body bent on the GPU is not where its mesh's points are: its outline would be the rest pose's.
        if (b.pose) continue;
        const Mesh& m = *b.mesh;
        const MeshInfo& g = *b.info;
        if (m.positions.size() > kFringePoints || m.indices.size() < 3 || m.indices.size() / 3 >= EdgeCache::kNoFace) continue;
        // Too small to show a step, or reaching behind the camera: none.
        const Vec3 centre = Vec3(b.model * Vec4((g.boundsMin + g.boundsMax) * 0.5f, 1));
        const float w = (cam.viewProj * Vec4(centre, 1)).w;
        const float size = glm::length(Vec3(b.model * Vec4(g.boundsMax - g.boundsMin, 0)));
        if (w <= size || size * cam.pixelsAtOne / w < kLeastPixels) continue;

        EdgeCache::Edges& edges = cache.meshes[&m];
        edges.frame = ctx.frame;
        const uint64_t shape = g.trianglesHash ^ (uint64_t(m.positions.size()) << 1);
        if (edges.mesh.lock() != b.mesh || edges.shape != shape) {
            EdgeCache::Build(m, edges);
            edges.mesh = b.mesh;
            edges.shape = shape;
        }
        // Which triangles face the camera, worked out where the mesh's points are.
        const Mat4 toLocal = glm::inverse(b.model);
        const Vec3 eye = Vec3(toLocal * Vec4(cam.position, 1));
        const bool flip = (glm::determinant(glm::mat3(b.model)) < 0) != !g.outward;
        const size_t triangles = m.indices.size() / 3;
        front.assign(triangles, 0);
        for (size_t t = 0; t < triangles; ++t) {
            const uint32_t i0 = m.indices[t * 3], i1 = m.indices[t * 3 + 1], i2 = m.indices[t * 3 + 2];
            if (i0 >= m.positions.size() || i1 >= m.positions.size() || i2 >= m.positions.size()) continue;
            const Vec3& p0 = m.positions[i0];
            const float s = glm::dot(glm::cross(m.positions[i1] - p0, m.positions[i2] - p0), eye - p0);
            front[t] = (s > 0) != flip ? 1 : 2;
        }
        const int mode = ModeOf(*b.material);
        Vec4 colour = ColorOf(*b.material);
        if (mode == kParticle) colour *= 2.f;
        Texture* tex = ctx.textureColor && m.uvs.size() == m.positions.size() ? b.material->mainTexture().get() : nullptr;
        const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(b.model)));
        for (const EdgeCache::Edge& e : edges.list) {
            const uint8_t f0 = front[e.f0], f1 = e.f1 == EdgeCache::kNoFace ? 0 : front[e.f1];
            if (f0 == 0 || (f1 != 0 && f0 == f1)) continue; // both faces on one side: no outline
            if (f1 == 0 && g.closed) continue;              // an open edge of a closed surface: a seam left over
            // The face on the camera's side tells which way is out.
            const bool first = f1 == 0 || f0 == 1;
            const uint32_t face = first ? e.f0 : e.f1, other = first ? e.c0 : e.c1;
            if (other >= m.positions.size()) continue;
            const Vec3 a = Vec3(b.model * Vec4(m.positions[e.a], 1));
            const Vec3 bb = Vec3(b.model * Vec4(m.positions[e.b], 1));
            const Vec3 c = Vec3(b.model * Vec4(m.positions[other], 1));
            Vec3 side = glm::cross(bb - a, (a + bb) * 0.5f - cam.position);
            const float len = glm::length(side);
            if (len < 1e-9f) continue;
            side /= len;
            if (glm::dot(side, c - a) > 0) side = -side;
            const float wa = (cam.viewProj * Vec4(a, 1)).w, wb = (cam.viewProj * Vec4(bb, 1)).w;
            if (wa <= 1e-3f || wb <= 1e-3f) continue;
            Vec4 lit = colour;
            if (tex) lit *= ctx.textureColor(*tex, (m.uvs[e.a] + m.uvs[e.b]) * 0.5f);
            lit.w = 1;
            if (mode == kLit) {
                const uint32_t i0 = m.indices[face * 3];
                Vec3 nrm = normalMat * glm::cross(m.positions[m.indices[face * 3 + 1]] - m.positions[i0],
                                                  m.positions[m.indices[face * 3 + 2]] - m.positions[i0]);
                if (flip) nrm = -nrm;
                const float nl = glm::length(nrm);
                const float light = 0.55f + 0.5f * (nl > 0 ? std::max(glm::dot(nrm / nl, ctx.lightDir), 0.f) : 0.f);
                lit = Vec4(Vec3(lit) * light, 1);
            }
            AddQuad(list, a, bb, side, kFringePixels * wa / cam.pixelsAtOne, kFringePixels * wb / cam.pixelsAtOne, lit);
        }
    }
    if (list.coloredIndices.size() == firstIndex) return;
    DrawItem it;
    it.camera = uint8_t(camera);
    it.pass = Pass::Edges;
    it.source = DrawItem::Source::Dynamic;
    it.colored = true;
    it.first = uint32_t(firstIndex);
    it.count = uint32_t(list.coloredIndices.size() - firstIndex);
    it.program = kUnlit | kTextured | kVertexColor;
    it.ramp = true;
    it.color = Vec4(1);
    list.Add(it);
}

} // namespace eng
