#pragma once
// The geometry the passes plan with, free of GL: rectangles of the frame, what a box
// covers on screen, whether it is in view, the level of detail for its size, the flat
// shadow's projection, and how a flat textured mesh maps texels to pixels.
#include "engine/core/Math.h"
#include "engine/render/MeshInfo.h"
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Mesh;

// A rectangle of the frame in whole pixels, [x0, x1) x [y0, y1), origin bottom-left.
struct ClipBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int64_t Area() const { return Empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
    void Add(const ClipBox& b) {
        if (b.Empty()) return;
        if (Empty()) { *this = b; return; }
        x0 = std::min(x0, b.x0); y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1); y1 = std::max(y1, b.y1);
    }
    bool Meets(const ClipBox& b, int gap) const {
        return !Empty() && !b.Empty() && x0 < b.x1 + gap && b.x0 < x1 + gap && y0 < b.y1 + gap && b.y0 < y1 + gap;
    }
    ClipBox And(const ClipBox& b) const {
        return {std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
    }
};

/// The pixels points seen through `vp` may cover on a W x H frame, two pixels wider; the
/// whole frame when one is at or behind the eye.
ClipBox Cover(const Mat4& vp, int W, int H, const std::vector<Vec3>& pts);
/// Far or small: a coarser version of a mesh looks the same and costs less.  The version
/// drawn where a unit of the mesh's space covers `pixelsAtOne` pixels at clip depth 1 (an
/// empty one: nothing of it would be seen).
const std::shared_ptr<Mesh>& LevelForSize(const std::shared_ptr<Mesh>& mesh, const Mat4& model, const Mat4& vp,
                                          float pixelsAtOne);
/// Whether a box (a mesh's bounds in its own space) may be seen through `mvp`: false when
/// all its corners lie beyond one side of the view.
bool InView(const Mat4& mvp, const Vec3& lo, const Vec3& hi);
/// Projects onto the ground plane y = h along the light direction `d`.
Mat4 ShadowMatrix(const Vec3& d, float h);
/// The convex outline of points on the ground (x, z), counter-clockwise.
void GroundHull(std::vector<Vec2>& pts, std::vector<Vec2>& hull);

// How a flat mesh of a few triangles with one texture mapping (a backdrop, the pitch)
// maps texels to pixels.  On a plane u/w, v/w and 1/w change linearly across the
// screen, so the texels per pixel GL's level choice looks at are exact at any point.
struct PlaneMapping {
    Vec3 q, qu, qv;              // f(x, y) = f.x * x + f.y * y + f.z for 1/w, u/w, v/w
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the part of the frame it covers
    /// Texels per pixel at a point of the frame (GL's rho); 0 where it cannot be told.
    float Rho(float x, float y) const {
        const float iw = q.x * x + q.y * y + q.z;
        if (iw <= 1e-6f) return 0;
        const float u = (qu.x * x + qu.y * y + qu.z) / iw, v = (qv.x * x + qv.y * y + qv.z) / iw;
        const Vec2 dx((qu.x - u * q.x) / iw, (qv.x - v * q.x) / iw), dy((qu.y - u * q.y) / iw, (qv.y - v * q.y) / iw);
        return std::max(glm::length(dx), glm::length(dy));
    }
};

/// The mapping of a flat mesh of a few triangles with one texture mapping, for a texture
/// of w x h texels on a W x H frame; false when it is not one.
bool MapPlane(const Mat4& vp, const Mat4& model, const std::vector<RenderVertex>& v, const std::vector<uint32_t>& idx,
              int w, int h, int W, int H, PlaneMapping& out);
/// The level GL's per-pixel choice would pick all over the mapped part, or -1 when that varies.
int OneLevel(const PlaneMapping& m);
/// The rows from the bottom up to the one returned where the texture is magnified or nearly so.
int RowsAtFullSize(const PlaneMapping& m);

constexpr uint64_t kHashSeed = 1469598103934665603ull;
/// FNV-1a over raw bytes: the values hashed are plain floats, ints and pointers.
inline void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
template <class T> void MixValue(uint64_t& h, const T& v) { Mix(h, &v, sizeof v); }

} // namespace eng
