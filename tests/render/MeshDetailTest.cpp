// Round shapes carry coarser versions for when they are small on screen: the same
// size and place, fewer triangles, none of them without area, and dropped once the
// mesh is edited.
#include "engine/render/Mesh.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using eng::Mesh;
using eng::Vec3;

void Bounds(const Mesh& m, Vec3& mn, Vec3& mx) {
    mn = mx = m.positions.at(0);
    for (const Vec3& p : m.positions) { mn = glm::min(mn, p); mx = glm::max(mx, p); }
}

size_t Degenerate(const Mesh& m) {
    size_t n = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        if (glm::length(glm::cross(b - a, c - a)) < 1e-9f) ++n;
    }
    return n;
}

TEST(MeshDetail, RoundShapesGetCoarserVersionsOfTheSameSize) {
    // levels: coarser versions; firstBelow: the radius in pixels under which the first takes over.
    struct Case { const char* name; std::function<std::shared_ptr<Mesh>()> make; float radius; int levels; float firstBelow; };
    const Case cases[] = {
        {"sphere (16 slices)", [] { return Mesh::Sphere(0.11f); }, 0.11f, 3, 23.f},
        {"capsule (12 slices)", [] { return Mesh::Capsule(0.09f, 0.6f); }, 0.09f, 2, 10.f},
        {"cylinder (12 slices)", [] { return Mesh::Cylinder(0.06f, 2.44f); }, 0.06f, 2, 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = c.make();
        Vec3 mn0, mx0;
        Bounds(*m, mn0, mx0);
        int levels = 0;
        float lastBelow = 1e30f;
        for (const Mesh* at = m.get(); at; at = at->coarser.get()) {
            EXPECT_EQ(Degenerate(*at), 0u);
            if (!at->coarser) break;
            ++levels;
            EXPECT_LT(at->coarser->indices.size(), at->indices.size());
            // Coarser ones take over only when smaller on screen than the one before.
            EXPECT_GT(at->coarserBelow, 0.f);
            EXPECT_LT(at->coarserBelow, lastBelow);
            lastBelow = at->coarserBelow;
            Vec3 mn, mx;
            Bounds(*at->coarser, mn, mx);
            EXPECT_NEAR(mx.y - mn.y, mx0.y - mn0.y, 1e-4f); // same length
            EXPECT_LE(mx.x, mx0.x + 1e-5f);
            EXPECT_GT(mx.x, c.radius * 0.85f); // an inscribed polygon, never much thinner
        }
        EXPECT_EQ(levels, c.levels);
        EXPECT_NEAR(m->coarserBelow * c.radius, c.firstBelow, 1e-3f);
        m->Changed();
        EXPECT_EQ(m->coarser, nullptr);
    }
    // A shape already coarse has nothing coarser.
    EXPECT_EQ(Mesh::Cylinder(0.1f, 1.f, 6)->coarser, nullptr);
    EXPECT_EQ(Mesh::Box({1, 1, 1})->coarser, nullptr);
}

} // namespace
