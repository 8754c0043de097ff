/*
 * Works out on the CPU where geometry lands on screen, with no state kept between calls. One group
 * projects points, boxes or a mesh's origin and judges them by clip coordinates; another flattens
 * casters onto the ground and outlines them. MapPlane fits linear functions of the screen position
 * to a flat textured mesh, and OneLevel and RowsAtFullSize then sample that fit through
 * PlaneMapping::Rho, so they need a mapping for which MapPlane returned true.
 */
#include "engine/render/FrameGeometry.h"
#include "engine/render/Mesh.h"
#include <cmath>

namespace eng {

ClipBox Cover(const Mat4& vp, int W, int H, const std::vector<Vec3>& pts) {
    float mnx = 1e30f, mny = 1e30f, mxx = -1e30f, mxy = -1e30f;
    for (const Vec3& p : pts) {
        const Vec4 c = vp * Vec4(p, 1);
        // Dividing by a w near zero or negative would throw the point to a meaningless place, so
        // one such point gives up the bound.
        if (c.w <= 1e-4f) return {0, 0, W, H};
        const float x = (c.x / c.w * 0.5f + 0.5f) * float(W), y = (c.y / c.w * 0.5f + 0.5f) * float(H);
        mnx = std::min(mnx, x); mxx = std::max(mxx, x);
        mny = std::min(mny, y); mxy = std::max(mxy, y);
    }
    // With no points the limits are still at 1e30, which does not fit an int.
    if (pts.empty()) return {};
    // Rounds outward, then adds two pixels: x from 10.3 to 20.6 becomes 8 to 23. A box wholly off
    // the frame comes out of And inverted, which Empty reports as empty.
    ClipBox b{int(std::floor(mnx)) - 2, int(std::floor(mny)) - 2, int(std::ceil(mxx)) + 2, int(std::ceil(mxy)) + 2};
    return b.And({0, 0, W, H});
}

const std::shared_ptr<Mesh>& LevelForSize(const std::shared_ptr<Mesh>& mesh, const Mat4& model, const Mat4& vp,
                                          float pixelsAtOne) {
    if (!mesh->coarser) return mesh;
    const float w = (vp * model[3]).w;
    if (w <= 1e-3f) return mesh;
    // The longest axis counts, so a mesh stretched one way keeps the detail that way needs.
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    // With pixelsAtOne 540, scale 2 and w 10, a unit of the mesh covers 108 pixels.
    const float pixelsPerUnit = pixelsAtOne * scale / w;
    // Walks by pointer, so no reference counts change; the reference returned is the caller's own
    // pointer or one inside its chain, and lives only as long as that.
    const std::shared_ptr<Mesh>* at = &mesh;
    while ((*at)->coarser && pixelsPerUnit < (*at)->coarserBelow) at = &(*at)->coarser;
    return *at;
}

bool InView(const Mat4& mvp, const Vec3& lo, const Vec3& hi) {
    // Counts corners beyond each side separately. Corners outside different sides do not add up to
    // a rejection, so a box near a corner of the view may pass unseen, but a visible one is not
    // dropped.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        const Vec4 p = mvp * Vec4((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 1);
        // Compared with w undivided, which stays right for corners behind the eye.
        outside[0] += p.x < -p.w; outside[1] += p.x > p.w;
        outside[2] += p.y < -p.w; outside[3] += p.y > p.w;
        outside[4] += p.z < -p.w; outside[5] += p.z > p.w;
    }
    for (int n : outside)
        if (n == 8) return false;
    return true;
}

Mat4 ShadowMatrix(const Vec3& d, float h) {
    // p' = p - d * (p.y - h) / d.y
    Mat4 m(1);
    // Needs d.y other than 0. With d = (1, -2, 0) and h = 0 this entry is 0.5, so the point (3, 4,
    // 0) lands at (5, 0, 0).
    m[1][0] = -d.x / d.y;
    m[1][1] = 0;
    m[1][2] = -d.z / d.y;
    m[3][0] = d.x / d.y * h;
    m[3][1] = h;
    m[3][2] = d.z / d.y * h;
    return m;
}

// Monotone chain: sorts `pts` in place, builds the lower outline left to right, then the upper one
// back again. A turn that is not strictly left drops the middle point, so points along a straight
// edge go too.
void GroundHull(std::vector<Vec2>& pts, std::vector<Vec2>& hull) {
    std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.assign(pts.size() * 2, Vec2(0));
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // The upper chain starts from the last point, already in the hull; `t` stops it from popping
    // anything of the lower one.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The way back ends on the starting point again, so that repeat is cut off.
    hull.resize(k > 1 ? k - 1 : k);
}

bool MapPlane(const Mat4& vp, const Mat4& model, const std::vector<RenderVertex>& v, const std::vector<uint32_t>& idx, int w,
              int h, int W, int H, PlaneMapping& out) {
    if (idx.size() < 3 || idx.size() > 12 || w <= 0 || h <= 0) return false;
    Vec3 sp[3]; // x, y in pixels, 1/w
    Vec2 uv[3];
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool behind = false;
    for (size_t k = 0; k < idx.size(); ++k) {
        // Checked for every index, even past a point behind the eye, because the plane test below
        // reads all of them unchecked.
        if (idx[k] >= v.size()) return false;
        const Vec4 c = vp * (model * Vec4(v[idx[k]].p, 1));
        if (c.w <= 0.1f) { behind = true; continue; }
        const Vec2 p((c.x / c.w * 0.5f + 0.5f) * float(W), (c.y / c.w * 0.5f + 0.5f) * float(H));
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
        if (k < 3) {
            sp[k] = Vec3(p, 1.f / c.w);
            uv[k] = v[idx[k]].uv * Vec2(float(w), float(h));
        }
    }
    // One plane and one mapping: every point lies on the first triangle's plane with the
    // texture coordinates its mapping gives there.
    const Vec3 a = v[idx[0]].p, e1 = v[idx[1]].p - a, e2 = v[idx[2]].p - a;
    const Vec3 n = glm::cross(e1, e2);
    const float nn = glm::dot(n, n);
    // A triangle without area has no plane, and the weights below divide by this.
    if (nn < 1e-12f) return false;
    for (uint32_t i : idx) {
        const Vec3 d = v[i].p - a;
        // The dot product is the distance times the length of n, so this allows 1e-4 of the mesh's
        // units off the plane.
        if (std::abs(glm::dot(d, n)) > 1e-4f * std::sqrt(nn)) return false;
        // Solves d = e1 * b1 + e2 * b2. For a quad A, B, C, D with first triangle ABC, D gives b1
        // = -1 and b2 = 1; with uv (0,0), (1,0), (1,1) there, D must have (0,1).
        const float b1 = glm::dot(glm::cross(d, e2), n) / nn, b2 = glm::dot(glm::cross(e1, d), n) / nn;
        const Vec2 want = v[idx[0]].uv + (v[idx[1]].uv - v[idx[0]].uv) * b1 + (v[idx[2]].uv - v[idx[0]].uv) * b2;
        if (glm::length(want - v[i].uv) > 1e-3f) return false;
    }
    if (behind) {
        // Partly behind the eye (the pitch under the camera): its part on screen is not
        // bounded by its points, so the whole frame; the mapping comes from where the rays
        // through three points of the frame meet its plane.
        x0 = y0 = 0;
        x1 = float(W);
        y1 = float(H);
        const Mat4 inv = glm::inverse(vp * model); // clip space to the mesh's own space
        const Vec2 ua = v[idx[0]].uv;
        int k = 0;
        // Three points not in a line, in the lower part of the frame; each must hit the plane, or
        // the mapping is refused.
        for (const Vec2 f : {Vec2(0.1f, 0.1f), Vec2(0.9f, 0.1f), Vec2(0.5f, 0.4f)}) {
            const Vec2 ndc = f * 2.f - 1.f;
            // The ray's ends on the near and far planes; t below is the fraction of the way
            // between them.
            Vec4 n0 = inv * Vec4(ndc, -1, 1), n1 = inv * Vec4(ndc, 1, 1);
            if (std::abs(n0.w) < 1e-9f || std::abs(n1.w) < 1e-9f) return false;
            const Vec3 p0 = Vec3(n0) / n0.w, p1 = Vec3(n1) / n1.w;
            const float den = glm::dot(p1 - p0, n);
            if (std::abs(den) < 1e-9f) return false;
            const float t = glm::dot(a - p0, n) / den;
            if (t <= 0 || t > 1) return false; // that ray misses it in front of the eye
            const Vec3 p = p0 + (p1 - p0) * t, d = p - a;
            const float b1 = glm::dot(glm::cross(d, e2), n) / nn, b2 = glm::dot(glm::cross(e1, d), n) / nn;
            const Vec4 c = vp * (model * Vec4(p, 1));
            if (c.w <= 0.1f) return false;
            sp[k] = Vec3(f.x * float(W), f.y * float(H), 1.f / c.w);
            uv[k] = (ua + (v[idx[1]].uv - ua) * b1 + (v[idx[2]].uv - ua) * b2) * Vec2(float(w), float(h));
            ++k;
        }
    }
    // glm takes columns, so each row is (x, y, 1) of one sample; the inverse turns three sampled
    // values into the factors of x, y and the constant.
    const glm::mat3 m(Vec3(sp[0].x, sp[1].x, sp[2].x), Vec3(sp[0].y, sp[1].y, sp[2].y), Vec3(1));
    // Twice the triangle's area in pixels: near zero, the plane is seen edge on and cannot be
    // solved.
    if (std::abs(glm::determinant(m)) < 1e-3f) return false;
    const glm::mat3 inv = glm::inverse(m);
    out.q = inv * Vec3(sp[0].z, sp[1].z, sp[2].z);
    out.qu = inv * Vec3(uv[0].x * sp[0].z, uv[1].x * sp[1].z, uv[2].x * sp[2].z);
    out.qv = inv * Vec3(uv[0].y * sp[0].z, uv[1].y * sp[1].z, uv[2].y * sp[2].z);
    out.x0 = std::max(x0, 0.f); out.y0 = std::max(y0, 0.f);
    out.x1 = std::min(x1, float(W)); out.y1 = std::min(y1, float(H));
    return out.x1 > out.x0 && out.y1 > out.y0;
}

int OneLevel(const PlaneMapping& m) {
    float lo = 1e30f, hi = 0;
    for (const Vec2 p : {Vec2(m.x0, m.y0), Vec2(m.x1, m.y0), Vec2(m.x0, m.y1), Vec2(m.x1, m.y1),
                         Vec2((m.x0 + m.x1) / 2, (m.y0 + m.y1) / 2)}) {
        const float rho = m.Rho(p.x, p.y);
        lo = std::min(lo, rho);
        hi = std::max(hi, rho);
    }
    // Rho gives 0 where it cannot tell, and one such sample is enough to refuse.
    if (!(lo > 0)) return -1;
    // Rounds to the nearest level: 2.8 texels a pixel gives 1, 3 gives 2, and magnified textures
    // stay at 0. With the margin, 2.8 everywhere is tested as 2.856 too, which gives 2, so the
    // answer is -1.
    auto level = [](float rho) { return std::max(0, int(std::floor(std::log2(rho) + 0.5f))); };
    return level(lo) == level(hi * 1.02f) ? level(lo) : -1; // a little margin at a level's edge
}

int RowsAtFullSize(const PlaneMapping& m) {
    constexpr float kLevelZero = 1.41421356f; // GL rounds to level 0 below this
    int top = int(m.y0);
    for (int y = int(m.y0); y < int(m.y1); y += 8) {
        // Tests the top edge of each band of eight rows at left, middle and right. For rows 0 to
        // 20 the edges are 8, 16 and 20; if only the last fails, 16 is returned.
        const float yc = float(std::min(y + 8, int(m.y1)));
        const float rho = std::max({m.Rho(m.x0, yc), m.Rho((m.x0 + m.x1) / 2, yc), m.Rho(m.x1, yc)});
        if (!(rho > 0) || rho >= kLevelZero) break;
        top = int(yc);
    }
    return top;
}

} // namespace eng
