#include "engine/render/MeshInfo.h"
#include "engine/render/Mesh.h"
#include <algorithm>
#include <cmath>

namespace eng {

void BuildVertices(const Mesh& m, std::vector<RenderVertex>& out) {
    out.resize(m.positions.size());
    std::vector<Vec3> normals = m.normals;
    if (normals.size() != m.positions.size()) {
        // No normals given: average the faces around each vertex.
        normals.assign(m.positions.size(), Vec3(0));
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size()) continue;
            Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            normals[a] += n; normals[b] += n; normals[c] += n;
        }
        for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].p = m.positions[i];
        out[i].n = normals[i];
        out[i].uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    }
}

// Whether the triangles make a closed, consistently wound surface.  Positions are
// welded first (seams and poles repeat a point with other normals or uvs), and
// triangles that collapse to a line or point are left out.
void ClassifySurface(const Mesh& m, MeshInfo& g) {
    g.closed = false;
    g.outward = true;
    if (m.indices.size() < 12 || m.indices.size() % 3 != 0) return;
    const Vec3 extent = g.boundsMax - g.boundsMin;
    const float cell = std::max({extent.x, extent.y, extent.z, 1e-6f}) * 1e-5f;
    struct Key { int64_t x, y, z; bool operator==(const Key&) const = default; };
    struct KeyHash { size_t operator()(const Key& k) const { return size_t(k.x * 73856093) ^ size_t(k.y * 19349663) ^ size_t(k.z * 83492791); } };
    std::unordered_map<Key, uint32_t, KeyHash> ids;
    std::vector<uint32_t> weld(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 q = m.positions[i] / cell;
        const Key k{int64_t(std::llround(q.x)), int64_t(std::llround(q.y)), int64_t(std::llround(q.z))};
        weld[i] = ids.emplace(k, uint32_t(ids.size())).first->second;
    }
    std::unordered_map<uint64_t, int> edges; // directed edge -> uses
    double volume = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        if (a >= weld.size() || b >= weld.size() || c >= weld.size()) return;
        const uint32_t wa = weld[a], wb = weld[b], wc = weld[c];
        if (wa == wb || wb == wc || wa == wc) continue;
        for (auto [u, v] : {std::pair{wa, wb}, std::pair{wb, wc}, std::pair{wc, wa}})
            if (++edges[(uint64_t(u) << 32) | v] > 1) return; // an edge used twice the same way
        volume += double(glm::dot(m.positions[a], glm::cross(m.positions[b], m.positions[c])));
    }
    if (edges.empty()) return;
    for (const auto& [e, n] : edges)
        if (!edges.count((e << 32) | (e >> 32))) return; // an open edge
    g.closed = true;
    g.outward = volume > 0;
    // Convex when no point lies outside the plane of any face (tolerance relative to size).
    const float size = std::max({extent.x, extent.y, extent.z});
    const float eps = size * 1e-4f;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len < size * size * 1e-6f) continue; // a sliver at a pole: its plane says nothing
        n = n / len * (g.outward ? 1.f : -1.f);
        for (const Vec3& p : m.positions)
            if (glm::dot(p - a, n) > eps) return;
    }
    g.convex = true;
}

MeshInfo& MeshInfoCache::Get(const std::shared_ptr<Mesh>& m) {
    MeshInfo& g = infos_[m.get()];
    if (g.built && g.version == m->version && !g.source.expired()) return g;
    uint64_t tris = 1469598103934665603ull; // FNV-1a a whole index at a time: this runs whenever a body moves
    for (uint32_t i : m->indices) tris = (tris ^ i) * 1099511628211ull;
    const bool moved = g.built && g.source.lock() == m && g.points == m->positions.size() && g.trianglesHash == tris;
    g.source = m;
    g.version = m->version;
    g.points = m->positions.size();
    g.trianglesHash = tris;
    BuildVertices(*m, g.vertices);
    g.built = ++builds_;
    g.small = g.vertices.size() <= kBatchVertices;
    g.flat = !g.vertices.empty();
    for (const RenderVertex& v : g.vertices) g.flat = g.flat && glm::length(v.n - g.vertices[0].n) < 1e-4f;
    if (g.flat) { g.flatNormal = g.vertices[0].n; g.flatPoint = g.vertices[0].p; }
    g.indexCount = int(m->indices.size());
    g.boundsMin = g.boundsMax = m->positions.empty() ? Vec3(0) : m->positions[0];
    for (auto& p : m->positions) { g.boundsMin = glm::min(g.boundsMin, p); g.boundsMax = glm::max(g.boundsMax, p); }
    if (!moved) ClassifySurface(*m, g);
    else g.convex = false; // bent out of shape, perhaps: its shadow is drawn triangle by triangle
    return g;
}

} // namespace eng
