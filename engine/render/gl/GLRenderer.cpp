#include "engine/render/gl/GLRenderer.h"
#include "engine/files/OutputPath.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GLTextures.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng::gl {

using Mat3 = glm::mat3;

namespace {

// Each look the game names is drawn by its own small program, built from these
// bodies with MODE (0 lit, 1 unlit, 2 particle: 2 x tint x texture, 3 flat colour
// for shadows), TEX (a main texture) and FADE (trails: alpha falls with u) set:
// a software rasteriser runs every line of a fragment shader for every pixel,
// so nothing a look does not use is left in it.  The bodies keep to what GLSL
// 3.30 core and GLSL ES 3.00 share; the version line is chosen at build time
// (FK_GLES for the mobile build).
#ifdef FK_GLES
const char* kVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
const char* kVersion = "#version 330 core\n";
#endif

// Lighting and fog are worked out per vertex: the scene's large flat surfaces
// lose nothing by it, and the fragment stage stays cheap on software GL.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uLightDir;   // towards the light
uniform vec3 uCameraPos;
uniform float uFogDensity;
#if defined(TEX) || defined(FADE)
out vec2 vUV;
#endif
#if MODE == 0
out float vLight;
#endif
#if MODE != 3
out float vFog;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
#if defined(TEX) || defined(FADE)
    vUV = aUV;
#endif
#if MODE == 0
    vec3 n = normalize(uNormalMat * aNormal);
    // Two-sided: a face seen from behind (nets, flat boards) is lit as its front.
    if (dot(n, uCameraPos - w.xyz) < 0.0) n = -n;
    vLight = 0.55 + 0.5 * max(dot(n, normalize(uLightDir)), 0.0);
#endif
#if MODE != 3
    vFog = 0.0;
    if (uFogDensity > 0.0) vFog = clamp(1.0 - exp(-uFogDensity * length(uCameraPos - w.xyz)), 0.0, 0.6);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(
#if defined(TEX) || defined(FADE)
in vec2 vUV;
#endif
#if MODE == 0
in float vLight;
#endif
#if MODE != 3
in float vFog;
#endif
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
#ifdef TEX
    c *= texture(uTex, vUV);
#endif
#if MODE == 2
    c *= 2.0;
#endif
#if MODE == 0
    c.rgb *= vLight;
#endif
#if MODE != 3
    c.rgb = mix(c.rgb, uFogColor, vFog);
#endif
#ifdef FADE
    c.a *= clamp(vUV.x, 0.0, 1.0);
#endif
    fragColor = c;
}
)";

struct Vertex { Vec3 p, n; Vec2 uv; };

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

// The pixels points seen through `vp` may cover on a W x H frame, two pixels wider; the
// whole frame when one is at or behind the eye.
ClipBox Cover(const Mat4& vp, int W, int H, const std::vector<Vec3>& pts) {
    float mnx = 1e30f, mny = 1e30f, mxx = -1e30f, mxy = -1e30f;
    for (const Vec3& p : pts) {
        const Vec4 c = vp * Vec4(p, 1);
        if (c.w <= 1e-4f) return {0, 0, W, H};
        const float x = (c.x / c.w * 0.5f + 0.5f) * float(W), y = (c.y / c.w * 0.5f + 0.5f) * float(H);
        mnx = std::min(mnx, x); mxx = std::max(mxx, x);
        mny = std::min(mny, y); mxy = std::max(mxy, y);
    }
    if (pts.empty()) return {};
    ClipBox b{int(std::floor(mnx)) - 2, int(std::floor(mny)) - 2, int(std::ceil(mxx)) + 2, int(std::ceil(mxy)) + 2};
    return b.And({0, 0, W, H});
}

// Far or small: a coarser version of a mesh looks the same and costs less.  The version
// drawn where a unit of the mesh's space covers `pixelsAtOne` pixels at clip depth 1 (an
// empty one: nothing of it would be seen).
const std::shared_ptr<Mesh>& LevelForSize(const std::shared_ptr<Mesh>& mesh, const Mat4& model, const Mat4& vp,
                                          float pixelsAtOne) {
    if (!mesh->coarser) return mesh;
    const float w = (vp * model[3]).w;
    if (w <= 1e-3f) return mesh;
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float pixelsPerUnit = pixelsAtOne * scale / w;
    const std::shared_ptr<Mesh>* at = &mesh;
    while ((*at)->coarser && pixelsPerUnit < (*at)->coarserBelow) at = &(*at)->coarser;
    return *at;
}

// The soft edges' ramp: its texels' centres at the ends, so that sampled linearly it goes
// from 0 to 1 with no wrapping in of the other end.
constexpr int kRampTexels = 64;
constexpr float kRampOut = 0.5f / kRampTexels, kRampIn = 1.f - 0.5f / kRampTexels;

// Meshes up to this size are drawn in one call with the others of their material.
constexpr size_t kBatchVertices = 2048;

struct GpuMesh {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    float minY = 0, maxY = 0;
    Vec3 boundsMin{0}, boundsMax{0};
    // A closed surface (every edge between two triangles, wound the same way) hides its
    // inner faces from a camera outside it: those are culled, and its flat shadow needs
    // only the faces towards the light.  `outward`: counter-clockwise seen from outside.
    bool closed = false;
    bool outward = true;
    bool convex = false; // closed and convex: its shadow is the outline of its points' shadows
    // One normal for every point (a plane: the pitch, a board): its light is the same all
    // over, worked out once per draw instead of carried to every pixel.
    bool flat = false;
    Vec3 flatNormal{0, 1, 0}, flatPoint{0};
    // A mesh whose points move from frame to frame (a skinned body) keeps its triangles:
    // then its surface is not worked out again, and a small one reaches the GPU buffers only
    // when it is drawn on its own (batched draws take the CPU copy).
    size_t points = 0;
    uint64_t trianglesHash = 0;
    bool uploaded = false;
    uint64_t built = 0; // which building of the data this is: unique across meshes and their changes
    std::vector<Vertex> cpu; // kept for small meshes, which are drawn together with others of their material
};

// Sampling one fixed level of a texture (plain bilinear, `level` >= 0) instead of
// picking the level per pixel (-1): on software GL working out the level for each
// pixel costs more than the lookup itself.
void SampleLevel(const GLTexture& t, int level) {
    if (level >= 0) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(level, t.levels - 1));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.point ? GL_NEAREST : GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST); // one mip level per sample
    }
}

// Binds a texture's image, sampled as the texture asks (bilinear or nearest).
void BindSampled(Texture& t, GLTexture& gt) {
    glBindTexture(GL_TEXTURE_2D, gt.name);
    const bool point = t.filter == Texture::Filter::Point;
    if (point == gt.point) return;
    gt.point = point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
}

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

bool MapPlane(const Mat4& vp, const Mat4& model, const std::vector<Vertex>& v, const std::vector<uint32_t>& idx, int w,
              int h, int W, int H, PlaneMapping& out) {
    if (idx.size() < 3 || idx.size() > 12 || w <= 0 || h <= 0) return false;
    Vec3 sp[3]; // x, y in pixels, 1/w
    Vec2 uv[3];
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool behind = false;
    for (size_t k = 0; k < idx.size(); ++k) {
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
    if (nn < 1e-12f) return false;
    for (uint32_t i : idx) {
        const Vec3 d = v[i].p - a;
        if (std::abs(glm::dot(d, n)) > 1e-4f * std::sqrt(nn)) return false;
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
        for (const Vec2 f : {Vec2(0.1f, 0.1f), Vec2(0.9f, 0.1f), Vec2(0.5f, 0.4f)}) {
            const Vec2 ndc = f * 2.f - 1.f;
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
    const glm::mat3 m(Vec3(sp[0].x, sp[1].x, sp[2].x), Vec3(sp[0].y, sp[1].y, sp[2].y), Vec3(1));
    if (std::abs(glm::determinant(m)) < 1e-3f) return false;
    const glm::mat3 inv = glm::inverse(m);
    out.q = inv * Vec3(sp[0].z, sp[1].z, sp[2].z);
    out.qu = inv * Vec3(uv[0].x * sp[0].z, uv[1].x * sp[1].z, uv[2].x * sp[2].z);
    out.qv = inv * Vec3(uv[0].y * sp[0].z, uv[1].y * sp[1].z, uv[2].y * sp[2].z);
    out.x0 = std::max(x0, 0.f); out.y0 = std::max(y0, 0.f);
    out.x1 = std::min(x1, float(W)); out.y1 = std::min(y1, float(H));
    return out.x1 > out.x0 && out.y1 > out.y0;
}

// The level GL's per-pixel choice would pick all over the mapped part of the frame (it
// picks the nearest, round(log2(rho)); rho is largest and smallest at the corners of a
// plane's part), or -1 when that choice varies over it.
int OneLevel(const PlaneMapping& m) {
    float lo = 1e30f, hi = 0;
    for (const Vec2 p : {Vec2(m.x0, m.y0), Vec2(m.x1, m.y0), Vec2(m.x0, m.y1), Vec2(m.x1, m.y1),
                         Vec2((m.x0 + m.x1) / 2, (m.y0 + m.y1) / 2)}) {
        const float rho = m.Rho(p.x, p.y);
        lo = std::min(lo, rho);
        hi = std::max(hi, rho);
    }
    if (!(lo > 0)) return -1;
    auto level = [](float rho) { return std::max(0, int(std::floor(std::log2(rho) + 0.5f))); };
    return level(lo) == level(hi * 1.02f) ? level(lo) : -1; // a little margin at a level's edge
}

// The rows of the frame, from the bottom up to the one returned, where the texture is
// magnified or nearly so (GL would sample its full-size level there): a surface seen
// at a grazing angle, near below and far above (the pitch).  0 when there are none.
int RowsAtFullSize(const PlaneMapping& m) {
    constexpr float kLevelZero = 1.41421356f; // GL rounds to level 0 below this
    int top = int(m.y0);
    for (int y = int(m.y0); y < int(m.y1); y += 8) {
        const float yc = float(std::min(y + 8, int(m.y1)));
        const float rho = std::max({m.Rho(m.x0, yc), m.Rho((m.x0 + m.x1) / 2, yc), m.Rho(m.x1, yc)});
        if (!(rho > 0) || rho >= kLevelZero) break;
        top = int(yc);
    }
    return top;
}


GLuint Compile(GLenum type, const std::string& defines, const char* body, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[3] = {kVersion, defines.c_str(), body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

void BuildVertices(const Mesh& m, std::vector<Vertex>& out) {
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
void ClassifySurface(const Mesh& m, GpuMesh& g) {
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

// The convex outline of points on the ground (x, z), counter-clockwise (monotone chain).
void GroundHull(std::vector<Vec2>& pts, std::vector<Vec2>& hull) {
    std::sort(pts.begin(), pts.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    hull.assign(pts.size() * 2, Vec2(0));
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k > 1 ? k - 1 : k);
}

void SetupVao(GLuint vao, GLuint vbo, GLuint ebo) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, p));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, n));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, uv));
}

// Fills a vertex array's buffers (made by SetupVao) with these vertices and triangles.
void FillBuffers(GLuint vao, GLuint vbo, GLuint ebo, const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx,
                 GLenum usage) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), usage);
}

constexpr uint64_t kHashSeed = 1469598103934665603ull;
// FNV-1a over raw bytes: the values hashed are plain floats, ints and pointers.
void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
template <class T> void MixValue(uint64_t& h, const T& v) { Mix(h, &v, sizeof v); }



enum Mode { kLit = 0, kUnlit = 1, kParticle = 2, kFlat = 3 };
constexpr int kTextured = 4, kFading = 8; // added to a mode: the program's key

struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uTex = -1, uLightDir = -1, uCameraPos = -1,
          uFogColor = -1, uFogDensity = -1;
    uint64_t pass = 0; // the camera pass whose values it holds
};

GLuint Link(int key, std::string& error) {
    std::string defines = "#define MODE " + std::to_string(key & 3) + "\n";
    if (key & kTextured) defines += "#define TEX 1\n";
    if (key & kFading) defines += "#define FADE 1\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, defines, kVertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, kFragment, error);
    if (!fs) { glDeleteShader(vs); return 0; }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

} // namespace

struct GLRenderer::Impl {
    GLuint program = 0; // the lit program, built at start: the renderer works once it exists
    Program programs[16];
    GLuint bound = 0;
    uint64_t pass = 0;
    // This camera pass's values, given to each program the first time the pass uses it.
    Mat4 viewProj{1};
    Vec3 cameraPos{0}, fogColor{0};
    float fogDensity = 0;

    bool Build(int key, std::string& error) {
        Program& p = programs[key];
        p.id = Link(key, error);
        if (!p.id) { p.failed = true; return false; }
        auto U = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.uModel = U("uModel"); p.uViewProj = U("uViewProj"); p.uNormalMat = U("uNormalMat");
        p.uColor = U("uColor"); p.uTex = U("uTex"); p.uLightDir = U("uLightDir"); p.uCameraPos = U("uCameraPos");
        p.uFogColor = U("uFogColor"); p.uFogDensity = U("uFogDensity");
        return true;
    }

    /// Binds the program for a look, with this pass's camera values; null when it cannot be built.
    Program* Use(int key) {
        Program& p = programs[key];
        if (!p.id) {
            if (p.failed) return nullptr;
            std::string error;
            if (!Build(key, error)) {
                Logf("Renderer: shader {} does not build: {}", key, error);
                return nullptr;
            }
        }
        if (bound != p.id) { glUseProgram(p.id); bound = p.id; }
        if (p.pass != pass) {
            p.pass = pass;
            glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
            glUniform3fv(p.uCameraPos, 1, &cameraPos[0]);
            glUniform3fv(p.uLightDir, 1, &lightDir[0]);
            glUniform3fv(p.uFogColor, 1, &fogColor[0]);
            glUniform1f(p.uFogDensity, fogDensity);
            glUniform1i(p.uTex, 0);
        }
        return &p;
    }

    /// Sets what one draw of `key`'s program needs: its model matrix and colour.
    Program* Prepare(int key, const Mat4& model, const Vec4& color) {
        Program* p = Use(key);
        if (!p) return nullptr;
        glUniformMatrix4fv(p->uModel, 1, GL_FALSE, &model[0][0]);
        if ((key & 3) == kLit) {
            const Mat3 nm = glm::transpose(glm::inverse(Mat3(model)));
            glUniformMatrix3fv(p->uNormalMat, 1, GL_FALSE, &nm[0][0]);
        }
        glUniform4fv(p->uColor, 1, &color[0]);
        return p;
    }
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    uint64_t builds = 0;
    GLuint dynVao = 0, dynVbo = 0, dynEbo = 0; // trails
    GLuint edgeRamp = 0;                        // soft edges' alpha, 0 at the outer side .. 1 at the bar
    GLuint shadowVao = 0, shadowVbo = 0;      // all flat shadows of a camera, in one draw
    bool shadowUploaded = false;
    struct Ribbon { const Material* material = nullptr; std::vector<Vertex> verts; std::vector<uint32_t> idx; };
    std::vector<Ribbon> trails;                 // this frame's trails, built once
    std::vector<Vec3> trailPts;                 // the points a trail's ribbon goes through, and their ages
    std::vector<float> trailAges;
    int targetW = 0, targetH = 0;               // the window's drawable, 0 = the screen's size
    // The frame off-screen at the screen's size, for a window buffer of another size.
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fboW = 0, fboH = 0;
    bool offscreen = false;                     // the last frame was drawn there
    void EnsureTarget(int w, int h) {
        if (fbo && w == fboW && h == fboH) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colorRb);
            glGenRenderbuffers(1, &depthRb);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        fboW = w;
        fboH = h;
    }
    void ReleaseTarget() {
        if (!fbo) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        fbo = colorRb = depthRb = 0;
        fboW = fboH = 0;
    }
    int windowDepthStencil = -1;                // the window's buffer has depth and stencil (-1: not asked yet)
    bool skipUnchanged = false;
    bool plainSampling = true;
    // At rest (the view still for a while, little moving): the frame is kept off-screen,
    // only the parts where something changed are drawn again there, and it is copied in.
    bool restRedraw = true;
    bool restWhole = false;                     // checks: the kept frame drawn whole every time
    bool restValid = false;                     // the kept frame holds the last frame shown
    bool windowKeeps = false;                   // the kept frame is the window's own buffer
    std::vector<std::array<int, 4>> present;    // the parts of the window's buffer to show (empty: swap)
    uint64_t restCamera = 0;
    int restStill = 0;                          // frames the view has stood still
    uint64_t restOverlay = 0;
    uint64_t restFrameNo = 0;
    struct Seen { uint64_t hash = 0; ClipBox rect; uint64_t frame = 0; };
    std::unordered_map<const void*, Seen> seen; // per renderer and trail: how it looked and where
    std::vector<ClipBox> clips;                 // this frame's redrawn parts (empty: drawn whole)
    const ClipBox* clip = nullptr;              // the part being drawn now
    uint64_t overlaySignature = 0;              // what the overlay drawn after this frame looks like
    uint64_t shownSignature = 0;                // what the frame last drawn looked like; 0 = unknown
    uint64_t shownView = 0;                     // the cameras' part of the last frame's signature
    bool viewMoved = false;                     // that part changed at the frame before
    std::vector<Vertex> scratch;
    std::vector<uint32_t> scratchIdx;
    std::vector<Vertex> shadowVerts;
    std::vector<Vertex> edgeVerts;   // this camera's soft edges
    std::vector<uint32_t> edgeIdx;
    // Each caster's flat shadow as last worked out, kept while it stands where it stood
    // (the goal frame, a still figure): projecting and outlining it again gives the same.
    struct CastShadow { Mat4 toGround{0}; Vec3 light{0}; std::weak_ptr<Mesh> mesh; uint64_t version = 0; std::vector<Vertex> verts; uint64_t frame = 0; };
    std::unordered_map<const void*, CastShadow> castShadows;
    struct Batch {
        GLuint vao = 0, vbo = 0, ebo = 0;
        uint64_t contents = 0; // what its buffers hold: the members, their data and places
        GLsizei count = 0;
    };
    std::vector<Batch> batches; // buffers for the frame's batched draws, one set per draw
    std::vector<uint32_t> batchIdx;
    std::vector<size_t> group; // the items of one batched draw
    std::vector<Vec3> worldScratch;
    std::vector<Vec2> hullPts, hull;
    uint64_t frames = 0;
    bool drawn = false; // this frame was drawn (not left as the last one)
    Vec3 lightDir = glm::normalize(Vec3(-0.3f, 0.9f, -0.7f)); // towards the sun: high, behind the kicker
    Vec3 shadowDir = glm::normalize(Vec3(0.3f, -0.9f, 0.7f));

    GpuMesh* Get(const std::shared_ptr<Mesh>& m) {
        GpuMesh& g = meshes[m.get()];
        if (g.vao && g.version == m->version && !g.source.expired()) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
            SetupVao(g.vao, g.vbo, g.ebo);
        }
        uint64_t tris = kHashSeed; // FNV-1a a whole index at a time: this runs whenever a body moves
        for (uint32_t i : m->indices) tris = (tris ^ i) * 1099511628211ull;
        const bool moved = g.source.lock() == m && g.points == m->positions.size() && g.trianglesHash == tris;
        g.source = m;
        g.version = m->version;
        g.points = m->positions.size();
        g.trianglesHash = tris;
        BuildVertices(*m, scratch);
        g.built = ++builds;
        g.flat = !scratch.empty();
        for (const Vertex& v : scratch) g.flat = g.flat && glm::length(v.n - scratch[0].n) < 1e-4f;
        if (g.flat) { g.flatNormal = scratch[0].n; g.flatPoint = scratch[0].p; }
        g.count = GLsizei(m->indices.size());
        g.uploaded = false;
        if (scratch.size() <= kBatchVertices) {
            g.cpu = scratch;
        } else {
            g.cpu.clear();
            Upload(g, *m, scratch);
        }
        g.boundsMin = g.boundsMax = m->positions.empty() ? Vec3(0) : m->positions[0];
        for (auto& p : m->positions) { g.boundsMin = glm::min(g.boundsMin, p); g.boundsMax = glm::max(g.boundsMax, p); }
        g.minY = g.boundsMin.y;
        g.maxY = g.boundsMax.y;
        if (!moved) ClassifySurface(*m, g);
        else g.convex = false; // bent out of shape, perhaps: its shadow is drawn triangle by triangle
        return &g;
    }

    void Upload(GpuMesh& g, const Mesh& m, const std::vector<Vertex>& verts) {
        FillBuffers(g.vao, g.vbo, g.ebo, verts, m.indices, GL_STATIC_DRAW);
        g.uploaded = true;
    }
    /// The mesh's vertex array, its buffers filled with its current data.
    GLuint Vao(GpuMesh& g, const Mesh& m) {
        if (!g.uploaded) Upload(g, m, g.cpu);
        return g.vao;
    }

    // Meshes whose data is gone give their buffers back, now and then.
    void Sweep() {
        for (auto it = castShadows.begin(); it != castShadows.end();)
            it = frames - it->second.frame > 120 ? castShadows.erase(it) : std::next(it);
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

std::string GLRenderer::Describe() {
    auto s = [](GLenum e) { const GLubyte* v = glGetString(e); return v ? std::string((const char*)v) : std::string("?"); };
    return s(GL_VERSION) + " / " + s(GL_RENDERER);
}

bool GLRenderer::Init(std::string& error) {
    auto& I = *impl_;
    if (!I.Build(kLit, error)) return false;
    I.program = I.programs[kLit].id;
    glGenVertexArrays(1, &I.dynVao);
    glGenBuffers(1, &I.dynVbo);
    glGenBuffers(1, &I.dynEbo);
    SetupVao(I.dynVao, I.dynVbo, I.dynEbo);
    glGenVertexArrays(1, &I.shadowVao);
    glGenBuffers(1, &I.shadowVbo);
    SetupVao(I.shadowVao, I.shadowVbo, 0);
    glBindVertexArray(0);
    return true;
}

void GLRenderer::Shutdown() {
    if (!impl_) return;
    auto& I = *impl_;
    for (auto& [m, g] : I.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    I.meshes.clear();
    if (I.dynVao) { glDeleteVertexArrays(1, &I.dynVao); glDeleteBuffers(1, &I.dynVbo); glDeleteBuffers(1, &I.dynEbo); }
    I.dynVao = 0;
    for (auto& b : I.batches) { glDeleteVertexArrays(1, &b.vao); glDeleteBuffers(1, &b.vbo); glDeleteBuffers(1, &b.ebo); }
    I.batches.clear();
    if (I.shadowVao) { glDeleteVertexArrays(1, &I.shadowVao); glDeleteBuffers(1, &I.shadowVbo); }
    I.shadowVao = 0;
    DeleteTexture(I.edgeRamp);
    I.edgeRamp = 0;
    for (Program& p : I.programs) {
        if (p.id) glDeleteProgram(p.id);
        p = Program{};
    }
    I.program = 0;
    I.bound = 0;
    I.shownSignature = 0;
    I.windowDepthStencil = -1;
    I.restValid = false;
    I.seen.clear();
    I.ReleaseTarget();
}

void GLRenderer::SetDrawableSize(int width, int height) {
    impl_->targetW = width;
    impl_->targetH = height;
}

void GLRenderer::SetSkipUnchanged(bool on) {
    impl_->skipUnchanged = on;
    if (!on) impl_->shownSignature = 0;
    if (!on) impl_->restValid = false;
}

void GLRenderer::SetPlainSampling(bool on) { impl_->plainSampling = on; }

void GLRenderer::SetRestRedraw(bool on, bool whole) {
    impl_->restRedraw = on;
    impl_->restWhole = whole;
    impl_->restValid = false;
}

void GLRenderer::SetWindowKeepsFrame(bool on) {
    impl_->windowKeeps = on;
    impl_->restValid = false;
}

const std::vector<std::array<int, 4>>& GLRenderer::presentParts() const { return impl_->present; }

void GLRenderer::SetOverlaySignature(uint64_t signature) { impl_->overlaySignature = signature; }

bool GLRenderer::frameDrawn() const { return impl_->drawn; }

void GLRenderer::PresentToWindow(int windowWidth, int windowHeight) {
    auto& I = *impl_;
    if (!I.offscreen || !I.fbo) return; // drawn in the window itself: nothing to copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, I.fboW, I.fboH, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

struct Item {
    Renderer* r = nullptr;
    Material* mat = nullptr;
    std::shared_ptr<Mesh> mesh;
    Mat4 model{1};
    float dist = 0;
    bool ground = false;
    float groundY = 0;
    bool drawn = false;
    bool outsidePart = false; // drawing a part of the frame again: nothing of it or its shadow lies there
    // Opaque items: worked out once per frame.
    GpuMesh* gpu = nullptr;
    int mode = 0;
    GLenum face = 0; // the face culled, 0 for none
};

int ModeOf(const Material& m) {
    const Shader* s = m.shader();
    if (!s) return kLit;
    if (s->name.rfind("Particles/", 0) == 0) return kParticle;
    return s->lit ? kLit : kUnlit;
}

Vec4 ColorOf(const Material& m) {
    if (ModeOf(m) == kParticle) return m.HasColor("_TintColor") ? m.GetColor("_TintColor") : Vec4(0.5f);
    return m.color();
}

// The mesh renderer behind `r` when it draws something this frame: active, with a mesh
// that has triangles and a first material; null otherwise.
MeshRenderer* DrawnMesh(Renderer* r) {
    if (!r || !r->isActiveAndEnabled()) return nullptr;
    auto* mr = dynamic_cast<MeshRenderer*>(r);
    if (!mr || !mr->mesh || mr->mesh->indices.empty() || r->sharedMaterials.empty() || !r->sharedMaterials[0]) return nullptr;
    return mr;
}

// What the frame will look like: the cameras, every drawn mesh with its look and place,
// the trails, the overlay and the sizes.  Equal signatures draw equal frames.
// `view` holds the part of it that the cameras and sizes make, worked out first, and `moved`
// whether that part changed at the last call.  While it changes frame after frame (a moving
// view) the frames differ anyway: the rest is not worked out and the result is 0 (never a
// signature).  A single change is worked out whole, so that the frame after it compares.
uint64_t FrameSignature(const std::vector<Camera*>& cams, RenderRegistry& reg, int W, int H, int TW, int TH,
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
        MixValue(h, r->transform().localToWorld());
        MixValue(h, ColorOf(m));
        MixValue(h, r->castShadows);
    }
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

// Whether a box (a mesh's bounds in its own space) may be seen through `mvp`: false when
// all its corners lie beyond one side of the view.
bool InView(const Mat4& mvp, const Vec3& lo, const Vec3& hi) {
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 8; ++c) {
        const Vec4 p = mvp * Vec4((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 1);
        outside[0] += p.x < -p.w; outside[1] += p.x > p.w;
        outside[2] += p.y < -p.w; outside[3] += p.y > p.w;
        outside[4] += p.z < -p.w; outside[5] += p.z > p.w;
    }
    for (int n : outside)
        if (n == 8) return false;
    return true;
}

// Projects onto the ground plane y = h along the light.
Mat4 ShadowMatrix(const Vec3& d, float h) {
    // p' = p - d * (p.y - h) / d.y
    Mat4 m(1);
    m[1][0] = -d.x / d.y;
    m[1][1] = 0;
    m[1][2] = -d.z / d.y;
    m[3][0] = d.x / d.y * h;
    m[3][1] = h;
    m[3][2] = d.z / d.y * h;
    return m;
}

} // namespace

void GLRenderer::Render() {
    auto& I = *impl_;
    stats_ = {};
    if (!I.program) return;
    World& w = World::current();
    // The frame is drawn straight into the window's own buffer; only when that buffer
    // could not take the screen's size (a surface that cannot follow an orientation
    // change) is it drawn off-screen at the screen's size and copied in, scaled.
    const int W = Screen::width(), H = Screen::height();
    const int TW = I.targetW > 0 ? I.targetW : W, TH = I.targetH > 0 ? I.targetH : H;
    if (I.windowDepthStencil < 0) {
        // A window buffer without depth or stencil (a front that asks for colour only)
        // gets its frames drawn off-screen and copied in, as one of another size does.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint depth = 0, stencil = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
        while (glGetError() != GL_NO_ERROR) {}
        I.windowDepthStencil = depth >= 16 && stencil >= 8 ? 1 : 0;
        Logf("Renderer: frames drawn {}", I.windowDepthStencil ? "straight into the window" : "off-screen and copied in");
    }
    const bool offscreen = TW != W || TH != H || I.windowDepthStencil == 0;
    RenderRegistry& reg = RenderRegistry::Of(w);
    std::vector<Camera*> cams;
    for (Camera* c : reg.CamerasByDepth())
        if (c && c->isActiveAndEnabled()) cams.push_back(c);
    I.drawn = true;
    I.present.clear();
    if (I.skipUnchanged) {
        // A frame that would look as the one on screen is not drawn at all.
        const uint64_t signature = FrameSignature(cams, reg, W, H, TW, TH, I.overlaySignature, I.shownView, I.viewMoved);
        if (signature != 0 && signature == I.shownSignature) {
            I.drawn = false;
            return;
        }
        I.shownSignature = signature;
    }
    I.clips.clear();
    const bool rest = I.skipUnchanged && I.restRedraw && !offscreen && PlanRest(cams, reg, W, H);
    // At rest the frame is kept where the next one is drawn over it in parts: in the
    // window's own buffer when the window can show parts of it without a swap, else
    // off-screen (copied in whole).
    const bool keepInWindow = rest && I.windowKeeps;
    if (keepInWindow) {
        if (I.clips.empty()) I.present.push_back({0, 0, W, H});
        for (const ClipBox& b : I.clips) I.present.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    }
    I.offscreen = offscreen || (rest && !keepInWindow);
    if (I.offscreen) I.EnsureTarget(W, H);
    glBindFramebuffer(GL_FRAMEBUFFER, I.offscreen ? I.fbo : 0);
    glViewport(0, 0, W, H);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    if (cams.empty()) {
        I.restValid = false;
        glClearColor(0.05f, 0.07f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    if (++I.frames % 120 == 0) I.Sweep();

    I.bound = 0; // the UI drawing binds its own program between frames
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);

    std::vector<Item> opaque, blended;
    const std::vector<ClipBox> whole{ClipBox{0, 0, W, H}};
    const std::vector<ClipBox>& parts = I.clips.empty() ? whole : I.clips;
    for (const ClipBox& part : parts) {
    I.clip = I.clips.empty() ? nullptr : &part;
    if (I.clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
    }
    for (size_t ci = 0; ci < cams.size(); ++ci) {
        Camera* cam = cams[ci];
        ++stats_.cameras;
        const Vec4 bg = cam->backgroundColor;
        glClearColor(bg.x, bg.y, bg.z, 1);
        const Mat4 proj = cam->projectionMatrix();
        const Mat4 vp = proj * cam->viewMatrix();
        // Pixels one unit covers on screen at clip depth w = 1.
        const float pixelsAtOne = std::abs(proj[1][1]) * float(H) * 0.5f;
        const Vec3 camPos = cam->transform().position();
        // The view may mirror (the game's frame is left-handed): front faces then wind the other way.
        const bool viewMirrors = glm::determinant(Mat3(cam->viewMatrix())) < 0;
        ++I.pass;
        I.viewProj = vp;
        I.cameraPos = camPos;
        I.fogColor = Vec3(bg);
        I.fogDensity = cam->orthographic ? 0.f : 0.004f;

        opaque.clear();
        blended.clear();
        for (const auto& ref : reg.renderers()) {
            Renderer* r = ref.get();
            if (!r || !r->isActiveAndEnabled()) continue;
            auto* mr = dynamic_cast<MeshRenderer*>(r);
            if (!mr || !mr->mesh || mr->mesh->indices.empty()) continue;
            Material* mat = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get();
            if (!mat) continue;
            Item it;
            it.r = r;
            it.mat = mat;
            it.model = r->transform().localToWorld();
            it.mesh = LevelForSize(mr->mesh, it.model, vp, pixelsAtOne);
            if (it.mesh->indices.empty()) continue; // too small to be seen at all
            const bool transparent = mat->shader() && mat->shader()->transparent;
            it.dist = glm::length(Vec3(it.model[3]) - camPos);
            if (I.clip) {
                // Where it lies (with its shadow) was noted for this frame's parts.
                const auto seen = I.seen.find(r);
                it.outsidePart = seen != I.seen.end() && !seen->second.rect.Meets(*I.clip, 0);
            }
            if (transparent) blended.push_back(std::move(it));
            else opaque.push_back(std::move(it));
        }
        DecodeAhead(opaque);
        DecodeAhead(blended);

        bool culling = false;
        auto setCull = [&](bool on, GLenum face) {
            if (on != culling) { on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE); culling = on; }
            if (on) glCullFace(face);
        };
        // Inner faces of a closed opaque surface seen from outside are hidden anyway:
        // 0 draws both sides, else the face to cull.
        auto cullOf = [&](const Item& it, GpuMesh* g, int mode, const Mat4& model) -> GLenum {
            if (!g->closed || mode == kFlat || (it.mat->shader() && it.mat->shader()->transparent)) return 0;
            const Vec3 local = Vec3(glm::inverse(model) * Vec4(camPos, 1));
            const bool inside = glm::all(glm::greaterThanEqual(local, g->boundsMin)) &&
                                glm::all(glm::lessThanEqual(local, g->boundsMax));
            if (inside) return 0;
            const bool mirrored = (glm::determinant(Mat3(model)) < 0) != viewMirrors;
            return (g->outward != mirrored) ? GL_BACK : GL_FRONT;
        };
        auto draw = [&](const Item& it, int mode, Vec4 color, const Mat4& model) {
            GpuMesh* g = I.Get(it.mesh);
            const GLenum face = cullOf(it, g, mode, model);
            const GLuint tex = (mode == kFlat) ? 0 : TextureName(it.mat->mainTexture());
            if (mode == kLit && g->flat && tex) {
                // As the lit program would light each point of it (seen from either side).
                // Drawn with the unlit textured program the backdrops use anyway; an untextured
                // plane keeps the lit one the figures use (one program fewer to build).
                Vec3 n = glm::normalize(glm::transpose(glm::inverse(Mat3(model))) * g->flatNormal);
                if (glm::dot(n, camPos - Vec3(model * Vec4(g->flatPoint, 1))) < 0) n = -n;
                const float light = 0.55f + 0.5f * std::max(glm::dot(n, glm::normalize(I.lightDir)), 0.f);
                color = Vec4(Vec3(color) * light, color.w);
                mode = kUnlit;
            }
            if (!I.Prepare(mode | (tex ? kTextured : 0), model, color)) return;
            setCull(face != 0, face);
            glBindVertexArray(I.Vao(*g, *it.mesh));
            GLTexture* gt = tex ? Upload(*it.mat->mainTexture()) : nullptr;
            PlaneMapping pm;
            if (!tex || !I.plainSampling || !MapPlane(vp, model, g->cpu, it.mesh->indices, gt->w, gt->h, W, H, pm)) {
                if (tex) BindSampled(*it.mat->mainTexture(), *gt);
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
                return;
            }
            // A flat textured mesh: where GL would take one level all over, that level is
            // sampled plainly; a surface seen at a grazing angle is drawn in two bands, the
            // near one (texture at full size) plainly and the far one with per-pixel levels.
            BindSampled(*it.mat->mainTexture(), *gt);
            const int level = OneLevel(pm);
            const int split = level >= 0 ? 0 : RowsAtFullSize(pm);
            if (level >= 0 || split >= int(pm.y1) - 1) {
                SampleLevel(*gt, std::max(level, 0));
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
            } else if (split > 32) {
                glEnable(GL_SCISSOR_TEST);
                const ClipBox all{0, 0, W, H}, within = I.clip ? *I.clip : all;
                auto scissor = [](const ClipBox& b) { glScissor(b.x0, b.y0, std::max(0, b.x1 - b.x0), std::max(0, b.y1 - b.y0)); };
                SampleLevel(*gt, 0);
                scissor(within.And({0, 0, W, split}));
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                SampleLevel(*gt, -1);
                scissor(within.And({0, split, W, H}));
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                if (I.clip) scissor(*I.clip);
                else glDisable(GL_SCISSOR_TEST);
                stats_.drawCalls += 2;
            } else {
                glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
            }
            SampleLevel(*gt, -1); // as every other draw of it expects
        };

        // Opaque, nearest first, so hidden fragments fail the depth test early; flat ground
        // layers (pitch markings over grass) last, the highest first, so each ground pixel
        // is shaded once.
        for (auto& it : opaque) {
            GpuMesh* g = I.Get(it.mesh);
            it.gpu = g;
            it.mode = ModeOf(*it.mat);
            it.face = cullOf(it, g, it.mode, it.model);
            it.ground = g->maxY - g->minY < 1e-4f && std::abs(it.model[1][1]) > 0.99f;
            it.groundY = it.model[3][1];
            // Out of sight: nothing of it is drawn (its shadow may still be seen).
            it.drawn = it.outsidePart || !InView(vp * it.model, g->boundsMin, g->boundsMax);
        }
        std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) {
            if (a.ground != b.ground) return !a.ground;
            return a.ground ? a.groundY > b.groundY : a.dist < b.dist;
        });
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        // Small meshes sharing a material (a figure's parts, the goal frame) go in one draw,
        // their vertices moved to the world here; at the place of the nearest of them.
        // With `clip`, only meshes whose rectangle meets it.
        size_t batchNo = 0;
        auto drawOpaque = [&] {
        for (size_t i = 0; i < opaque.size(); ++i) {
            Item& it = opaque[i];
            if (it.drawn) continue;
            const int mode = it.mode;
            const GpuMesh* g = it.gpu;
            const GLenum face = it.face;
            I.group.clear();
            if (!it.ground && !g->cpu.empty()) {
                for (size_t j = i + 1; j < opaque.size(); ++j) {
                    const Item& o = opaque[j];
                    if (o.drawn || o.ground || o.mat != it.mat || o.gpu->cpu.empty() || o.face != face) continue;
                    I.group.push_back(j);
                }
            }
            if (I.group.empty()) { draw(it, mode, ColorOf(*it.mat), it.model); continue; }
            I.group.insert(I.group.begin(), i);
            // The same members with the same data in the same places (the goal frame, a
            // figure standing still) find their vertices in the buffers as the last frame left them.
            uint64_t contents = kHashSeed;
            for (size_t j : I.group) {
                const Item& o = opaque[j];
                MixValue(contents, o.gpu->built);
                MixValue(contents, o.model);
            }
            if (batchNo == I.batches.size()) {
                Impl::Batch b;
                glGenVertexArrays(1, &b.vao);
                glGenBuffers(1, &b.vbo);
                glGenBuffers(1, &b.ebo);
                SetupVao(b.vao, b.vbo, b.ebo);
                I.batches.push_back(b);
            }
            Impl::Batch& b = I.batches[batchNo++];
            const bool kept = b.contents == contents && b.count > 0;
            if (!kept) {
                I.scratch.clear();
                I.batchIdx.clear();
            }
            for (size_t j : I.group) {
                Item& o = opaque[j];
                o.drawn = true;
                if (kept) continue;
                const GpuMesh* og = o.gpu;
                const Mat3 nm = glm::transpose(glm::inverse(Mat3(o.model)));
                const uint32_t base = uint32_t(I.scratch.size());
                for (const Vertex& v : og->cpu) I.scratch.push_back({Vec3(o.model * Vec4(v.p, 1)), nm * v.n, v.uv});
                for (uint32_t k : o.mesh->indices) I.batchIdx.push_back(base + k);
            }
            const GLuint tex = TextureName(it.mat->mainTexture());
            if (!I.Prepare(mode | (tex ? kTextured : 0), Mat4(1), ColorOf(*it.mat))) continue;
            setCull(face != 0, face);
            if (tex) glBindTexture(GL_TEXTURE_2D, tex);
            if (kept) {
                glBindVertexArray(b.vao);
            } else {
                FillBuffers(b.vao, b.vbo, b.ebo, I.scratch, I.batchIdx, GL_STREAM_DRAW);
                b.contents = contents;
                b.count = GLsizei(I.batchIdx.size());
            }
            glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
        }
        };

        // Flat shadows of lit opaque casters standing above the ground.  Every caster's
        // triangles are projected here, to be drawn at once.  Of a closed surface only the
        // faces towards the light are kept: they cover its whole shadow.
        const Mat4 shadow = ShadowMatrix(I.shadowDir, 0.01f);
        I.shadowVerts.clear();
        for (auto& it : opaque) {
            if (!it.r->castShadows || it.mode != kLit || it.outsidePart) continue;
            GpuMesh* g = it.gpu;
            const float top = Vec3(it.model * Vec4(0, g->maxY, 0, 1)).y;
            const float bottom = Vec3(it.model * Vec4(0, g->minY, 0, 1)).y;
            if (std::max(top, bottom) < 0.05f || std::max(top, bottom) > 12.f) continue; // ground and backdrop
            const Mesh& m = *it.mesh;
            const Mat4 toGround = shadow * it.model;
            Impl::CastShadow& cached = I.castShadows[it.r];
            cached.frame = I.frames;
            if (cached.mesh.lock() == it.mesh && cached.version == m.version && cached.light == I.lightDir &&
                std::memcmp(&cached.toGround, &toGround, sizeof(Mat4)) == 0) {
                I.shadowVerts.insert(I.shadowVerts.end(), cached.verts.begin(), cached.verts.end());
                ++stats_.shadows;
                continue;
            }
            const size_t first = I.shadowVerts.size();
            if (g->convex) {
                // A convex part's shadow is one polygon: its outline, as a fan.
                I.hullPts.clear();
                float groundY = 0;
                for (const Vec3& p : m.positions) {
                    const Vec3 q = Vec3(toGround * Vec4(p, 1));
                    I.hullPts.push_back({q.x, q.z});
                    groundY = q.y;
                }
                GroundHull(I.hullPts, I.hull);
                for (size_t k = 1; k + 1 < I.hull.size(); ++k)
                    for (const Vec2& h : {I.hull[0], I.hull[k], I.hull[k + 1]})
                        I.shadowVerts.push_back({Vec3(h.x, groundY, h.y), Vec3(0, 1, 0), Vec2(0)});
            } else {
                I.worldScratch.resize(m.positions.size());
                for (size_t i = 0; i < m.positions.size(); ++i) I.worldScratch[i] = Vec3(it.model * Vec4(m.positions[i], 1));
                for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                    const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
                    if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size()) continue;
                    if (g->closed) {
                        const Vec3& pa = I.worldScratch[a];
                        if (glm::dot(glm::cross(I.worldScratch[b] - pa, I.worldScratch[c] - pa), I.lightDir) <= 0) continue;
                    }
                    for (uint32_t k : {a, b, c})
                        I.shadowVerts.push_back({Vec3(toGround * Vec4(m.positions[k], 1)), Vec3(0, 1, 0), Vec2(0)});
                }
            }
            cached.mesh = it.mesh;
            cached.version = m.version;
            cached.toGround = toGround;
            cached.light = I.lightDir;
            cached.verts.assign(I.shadowVerts.begin() + std::ptrdiff_t(first), I.shadowVerts.end());
            ++stats_.shadows;
        }
        auto drawShadows = [&] {
            if (I.shadowVerts.empty()) return;
            // Each pixel darkened once.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.f, -4.f);
            setCull(false, GL_BACK);
            const Vec4 shade(0.0f, 0.05f, 0.0f, 0.38f);
            if (I.Prepare(kFlat, Mat4(1), shade)) {
                glBindVertexArray(I.shadowVao);
                glBindBuffer(GL_ARRAY_BUFFER, I.shadowVbo);
                if (!I.shadowUploaded) {
                    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(I.shadowVerts.size() * sizeof(Vertex)), I.shadowVerts.data(),
                                 GL_STREAM_DRAW);
                    I.shadowUploaded = true;
                }
                glDrawArrays(GL_TRIANGLES, 0, GLsizei(I.shadowVerts.size()));
                ++stats_.drawCalls;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_STENCIL_TEST);
        };
        I.shadowUploaded = false;

        // Trails: camera-facing ribbons, fading towards the oldest point.
        I.trails.clear();
        for (const auto& ref : reg.trails()) {
            TrailRenderer* t = ref.get();
            if (!t || !t->isActiveAndEnabled() || !t->sharedMaterial || t->points().size() < 2) continue;
            const auto& all = t->points();
            // A fast ball leaves points a few centimetres apart, hundreds of them at a high
            // frame rate: the ribbon goes through those at least kTrailStep pixels apart on
            // screen (the newest and the oldest always), each keeping its age.
            constexpr float kTrailStep = 6.f;
            I.trailPts.clear();
            I.trailAges.clear();
            Vec2 last(-1e9f);
            for (size_t i = all.size(); i-- > 0;) {
                const Vec3 p = all[i].position;
                const Vec4 c = vp * Vec4(p, 1);
                const Vec2 at = c.w > 1e-4f ? Vec2(c.x, c.y) / c.w * Vec2(float(W), float(H)) * 0.5f : Vec2(1e9f);
                if (i != 0 && i + 1 != all.size() && c.w > 1e-4f && glm::length(at - last) < kTrailStep) continue;
                last = at;
                I.trailPts.push_back(p);
                I.trailAges.push_back(float(i) / float(all.size() - 1)); // 0 oldest .. 1 newest
            }
            std::reverse(I.trailPts.begin(), I.trailPts.end());
            std::reverse(I.trailAges.begin(), I.trailAges.end());
            const auto& pts = I.trailPts;
            Impl::Ribbon rb;
            rb.material = t->sharedMaterial.get();
            const size_t n = pts.size();
            for (size_t i = 0; i < n; ++i) {
                const Vec3 p = pts[i];
                const Vec3 d = pts[std::min(i + 1, n - 1)] - pts[i ? i - 1 : 0];
                Vec3 side = glm::cross(d, camPos - p);
                side = glm::length(side) > 1e-6f ? glm::normalize(side) : Vec3(1, 0, 0);
                const float age = I.trailAges[i];
                const float width = t->endWidth + (t->startWidth - t->endWidth) * age;
                rb.verts.push_back({p - side * width * 0.5f, Vec3(0, 1, 0), Vec2(age, 0)});
                rb.verts.push_back({p + side * width * 0.5f, Vec3(0, 1, 0), Vec2(age, 1)});
                if (i + 1 < n) {
                    uint32_t b = uint32_t(i * 2);
                    rb.idx.insert(rb.idx.end(), {b, b + 1, b + 2, b + 1, b + 3, b + 2});
                }
            }
            I.trails.push_back(std::move(rb));
        }
        auto drawTrails = [&] {
            for (const Impl::Ribbon& rb : I.trails) {
                FillBuffers(I.dynVao, I.dynVbo, I.dynEbo, rb.verts, rb.idx, GL_STREAM_DRAW);
                const Material& m = *rb.material;
                const int mode = ModeOf(m) == kLit ? kUnlit : ModeOf(m);
                const GLuint tex = TextureName(m.mainTexture());
                if (!I.Prepare(mode | kFading | (tex ? kTextured : 0), Mat4(1), ColorOf(m))) continue;
                if (tex) glBindTexture(GL_TEXTURE_2D, tex);
                glDrawElements(GL_TRIANGLES, GLsizei(rb.idx.size()), GL_UNSIGNED_INT, nullptr);
                ++stats_.drawCalls;
            }
        };

        // Blended, back to front.
        std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.dist > b.dist; });
        // Soft edges: a thin bar whose material has an "_EdgeColor" (the goal frame) gets a
        // fringe a pixel and a half wide along both sides of its outline, in that colour and
        // fading outwards, so that a bar seen at a slant is not stepped.  Worked out on its
        // bounds: the longest side is the bar, the others its thickness.
        auto drawEdges = [&] {
            I.edgeVerts.clear();
            I.edgeIdx.clear();
            const Material* edgeMat = nullptr;
            for (const Item& it : opaque) {
                if (!it.mat->HasColor("_EdgeColor")) continue;
                if (edgeMat && it.mat != edgeMat) continue; // one look per frame: the goal frame's
                const GpuMesh* g = it.gpu;
                if (!InView(vp * it.model, g->boundsMin, g->boundsMax)) continue;
                const Vec3 ext = g->boundsMax - g->boundsMin, centre = (g->boundsMin + g->boundsMax) * 0.5f;
                const int k = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
                const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
                if (ext[k] < 3.f * std::max(ext[o1], ext[o2])) continue; // not a bar
                Vec3 along(0);
                along[k] = ext[k] * 0.5f;
                const Vec3 a = Vec3(it.model * Vec4(centre - along, 1)), b = Vec3(it.model * Vec4(centre + along, 1));
                const float radius = 0.5f * std::max(ext[o1] * glm::length(Vec3(it.model[o1])), ext[o2] * glm::length(Vec3(it.model[o2])));
                Vec3 side = glm::cross(b - a, camPos - (a + b) * 0.5f);
                if (glm::length(side) < 1e-6f) continue; // seen end on
                side = glm::normalize(side);
                edgeMat = it.mat;
                for (float sign : {1.f, -1.f}) {
                    const uint32_t base = uint32_t(I.edgeVerts.size());
                    for (const Vec3& p : {a, b}) {
                        const float w = (vp * Vec4(p, 1)).w;
                        if (w <= 1e-3f) break;
                        const float pixel = w / pixelsAtOne; // a pixel's width there
                        I.edgeVerts.push_back({p + side * (sign * radius), Vec3(0, 1, 0), Vec2(kRampIn, 0.5f)});
                        I.edgeVerts.push_back({p + side * (sign * (radius + 1.5f * pixel)), Vec3(0, 1, 0), Vec2(kRampOut, 0.5f)});
                    }
                    if (I.edgeVerts.size() != base + 4) { I.edgeVerts.resize(base); continue; }
                    I.edgeIdx.insert(I.edgeIdx.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
                }
            }
            if (I.edgeIdx.empty() || !edgeMat) return;
            // The fringe fades by a ramp of alpha, through the unlit textured program the
            // blended decals use already (no program of its own to build for it).
            if (!I.edgeRamp) {
                uint8_t ramp[kRampTexels];
                for (int i = 0; i < kRampTexels; ++i) ramp[i] = uint8_t(std::lround(255.f * float(i) / float(kRampTexels - 1)));
                I.edgeRamp = UploadAlphaTexture(ramp, kRampTexels, 1);
                if (!I.edgeRamp) return;
            }
            if (!I.Prepare(kUnlit | kTextured, Mat4(1), edgeMat->GetColor("_EdgeColor"))) return;
            glBindTexture(GL_TEXTURE_2D, I.edgeRamp);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            setCull(false, GL_BACK);
            FillBuffers(I.dynVao, I.dynVbo, I.dynEbo, I.edgeVerts, I.edgeIdx, GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(I.edgeIdx.size()), GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        };

        auto drawBlended = [&] {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (auto& it : blended) {
                if (it.outsidePart) continue;
                const GpuMesh* g = I.Get(it.mesh);
                if (!InView(vp * it.model, g->boundsMin, g->boundsMax)) continue;
                draw(it, ModeOf(*it.mat), ColorOf(*it.mat), it.model);
                ++stats_.transparent;
            }
            drawTrails();
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        };

        glClear((ci == 0 ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawOpaque();
        drawShadows();
        drawEdges();
        drawBlended();
    }
    }
    I.clip = nullptr;
    glDisable(GL_SCISSOR_TEST);
    stats_.partialRects = int(I.clips.size());
    glBindVertexArray(0);
    glUseProgram(0);
}

const std::vector<std::array<int, 4>>& GLRenderer::redrawnParts() const {
    static thread_local std::vector<std::array<int, 4>> out;
    out.clear();
    for (const ClipBox& b : impl_->clips) out.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    return out;
}

bool GLRenderer::PlanRest(const std::vector<Camera*>& cams, RenderRegistry& reg, int W, int H) {
    auto& I = *impl_;
    ++I.restFrameNo;
    // The view: one camera standing still for a while.
    uint64_t camHash = kHashSeed;
    for (Camera* c : cams) {
        MixValue(camHash, c->projectionMatrix() * c->viewMatrix());
        MixValue(camHash, c->backgroundColor);
    }
    MixValue(camHash, W);
    MixValue(camHash, H);
    if (camHash != I.restCamera) { I.restCamera = camHash; I.restStill = 0; } else if (I.restStill < 1000) ++I.restStill;
    const bool overlayChanged = I.overlaySignature != I.restOverlay;
    I.restOverlay = I.overlaySignature;
    constexpr int kStillFrames = 8;
    if (cams.size() != 1) { I.restValid = false; I.seen.clear(); return false; }
    // A view that moves or has only just stopped keeps nothing yet: where each thing lies is
    // first noted the frame before the kept frame is drawn whole.
    if (I.restStill < kStillFrames - 1) { I.restValid = false; I.seen.clear(); return false; }
    const Mat4 vp = cams[0]->projectionMatrix() * cams[0]->viewMatrix();
    const Mat4 shadow = ShadowMatrix(I.shadowDir, 0.01f);
    // Where each renderer and trail lies now and whether it looks as it did: what changed
    // is drawn again where it is now and where it was.
    std::vector<ClipBox> changed;
    std::vector<Vec3> pts;
    auto note = [&](const void* key, uint64_t hash, const ClipBox& rect) {
        Impl::Seen& st = I.seen[key];
        if (st.frame + 1 != I.restFrameNo || st.hash != hash) {
            changed.push_back(rect);
            changed.push_back(st.rect); // empty when new
        }
        st.hash = hash;
        st.rect = rect;
        st.frame = I.restFrameNo;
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
        const Mat4 model = r->transform().localToWorld();
        MixValue(h, model);
        MixValue(h, ColorOf(m));
        MixValue(h, r->castShadows);
        const auto it = I.seen.find(r);
        if (it != I.seen.end() && it->second.frame + 1 == I.restFrameNo && it->second.hash == h) {
            it->second.frame = I.restFrameNo; // as it was: no need to work out where it lies
            continue;
        }
        GpuMesh* g = I.Get(mr->mesh);
        pts.clear();
        for (int c = 0; c < 8; ++c) {
            const Vec3 p((c & 1) ? g->boundsMax.x : g->boundsMin.x, (c & 2) ? g->boundsMax.y : g->boundsMin.y,
                         (c & 4) ? g->boundsMax.z : g->boundsMin.z);
            const Vec4 wp = model * Vec4(p, 1);
            pts.push_back(Vec3(wp));
            if (r->castShadows) pts.push_back(Vec3(shadow * wp)); // its flat shadow on the ground
        }
        note(r, h, Cover(vp, W, H, pts));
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
    for (auto it = I.seen.begin(); it != I.seen.end();) {
        if (it->second.frame != I.restFrameNo) {
            changed.push_back(it->second.rect);
            it = I.seen.erase(it);
        } else {
            ++it;
        }
    }
    const bool wasValid = I.restValid;
    I.restValid = I.restStill >= kStillFrames;
    if (!I.restValid) return false;
    if (!wasValid || overlayChanged || I.restWhole) return true; // drawn whole into the kept frame
    // Touching parts joined until none touch (nothing blended is drawn twice over a pixel),
    // at most a few; drawn whole when that is most of the frame.
    std::vector<ClipBox>& out = I.clips;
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

bool SaveScreenshot(const std::string& file, int width, int height, std::string& error) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1); // reads the frame buffer the frame was drawn in
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the frame is opaque
    stbi_flip_vertically_on_write(1);
    // Encoded in memory, then written whole through the output module: a short write or a
    // full disk is reported, and a kill leaves the old file or the new one, never a part.
    std::string png;
    const int encoded = stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
        &png, width, height, 4, px.data(), width * 4);
    if (!encoded) {
        error = fmt::format("cannot encode {}", file);
        return false;
    }
    return ReplaceFile(file, png, error);
}

std::vector<uint8_t> ReadPixels(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

Vec3 AverageColor(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return Vec3(0);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    double r = 0, g = 0, b = 0;
    for (size_t i = 0; i < px.size(); i += 4) { r += px[i]; g += px[i + 1]; b += px[i + 2]; }
    const double n = double(w) * h;
    return Vec3(float(r / n), float(g / n), float(b / n));
}

} // namespace eng::gl
