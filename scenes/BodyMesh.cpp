#include "scenes/BodyMesh.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <unordered_map>

using namespace eng;
using eng::anim::VertexWeights;

namespace {

// ---- scene values: the body's outline, metres at build 1 ----
// One ring of a lathed part: height from the part's joint, half width (x), half depth (z).
struct Row { float dy, rx, rz; };
// The torso from below the hips joint to the base of the neck (a pole closes each end).
const Row kTorso[] = {
    {-0.175f, 0, 0},         {-0.15f, 0.135f, 0.1f},   {-0.1f, 0.16f, 0.112f},   {-0.03f, 0.165f, 0.115f},
    {0.03f, 0.158f, 0.11f},  {0.11f, 0.15f, 0.105f},   {0.21f, 0.156f, 0.11f},   {0.31f, 0.17f, 0.12f},
    {0.41f, 0.183f, 0.126f}, {0.5f, 0.192f, 0.122f},   {0.56f, 0.19f, 0.108f},   {0.61f, 0.15f, 0.088f},
    {0.645f, 0.085f, 0.065f}, {0.66f, 0, 0},
};
constexpr float kWaist = 0.03f; // shorts below, shirt above (from the hips joint)
// An arm from the round of the shoulder (centred on its joint) to the wrist, top first.
const Row kArm[] = {
    {0.06f, 0, 0},         {0.052f, 0.03f, 0.03f}, {0.03f, 0.052f, 0.052f}, {0, 0.06f, 0.06f},
    {-0.06f, 0.06f, 0.058f}, {-0.14f, 0.056f, 0.054f}, {-0.22f, 0.05f, 0.049f}, {-0.29f, 0.047f, 0.046f},
    {-0.35f, 0.045f, 0.044f}, {-0.43f, 0.042f, 0.04f}, {-0.5f, 0.037f, 0.035f}, {-0.545f, 0.033f, 0.031f},
    {-0.56f, 0, 0},
};
constexpr float kShortSleeve = -0.16f;
// A leg from the round of the hip (centred on its joint) to the ankle, top first.
const Row kLeg[] = {
    {0.085f, 0, 0},         {0.074f, 0.043f, 0.043f}, {0.043f, 0.074f, 0.074f}, {0, 0.085f, 0.085f},
    {-0.08f, 0.088f, 0.09f}, {-0.18f, 0.083f, 0.085f}, {-0.24f, 0.078f, 0.08f},   {-0.32f, 0.07f, 0.072f},
    {-0.4f, 0.062f, 0.064f}, {-0.44f, 0.058f, 0.06f},  {-0.48f, 0.058f, 0.062f},  {-0.56f, 0.062f, 0.068f},
    {-0.66f, 0.057f, 0.062f}, {-0.76f, 0.047f, 0.05f}, {-0.83f, 0.04f, 0.042f},   {-0.86f, 0, 0},
};
constexpr float kShortShorts = -0.24f, kLongShorts = -0.44f, kSockTop = -0.5f;
// Half the height over which two bones share the skin around their joint.
constexpr float kTorsoBlend = 0.07f, kNeckBlend = 0.03f, kElbowBlend = 0.05f, kKneeBlend = 0.06f;
// The levels of detail, finest first: slices round the torso and round a limb, how far
// (m) a ring left out may stand from the outline of its neighbours, and the pixels a metre
// covers on screen below which the level is drawn.  Each level's outline keeps within
// about a pixel of the finest one's where it is drawn (a polygon of n slices lies within
// r (1 - cos(pi / n)) of its circle: at most 1.6 cm for the torso and the thigh here); the
// first coarser one leaves out rings and rounds the body with fewer slices, within about a
// pixel (the finest is seen up close: the footballer at the ball).
struct Detail { int torso, limb; float ringTolerance, below; };
const Detail kDetail[kBodyLevels] = {
    {16, 12, 0, 0},
    {12, 8, 0.003f, 160},
    {10, 6, 0.006f, 80},
    {8, 5, 0.012f, 40},
    {6, 4, 0.025f, 20},
};
// Texture rows measured down from the top of the picture (v runs up from its bottom row): a
// kit's collar is its top rows, which a limb leaves out, and no part reaches the bottom
// edge, which a repeating texture blends with the collar.
constexpr float kLimbV0 = 0.15f, kLastV = 0.95f;
// -----------------------------------------------------------------------------

enum Bone : uint16_t { Hips, Spine, Chest, Neck, UpperL, ForeL, UpperR, ForeR, ThighL, ShinL, ThighR, ShinR, BoneCount };
const char* const kBoneNames[BoneCount] = {"hips",       "spine",     "chest",   "neck",    "upperarm_l", "forearm_l",
                                           "upperarm_r", "forearm_r", "thigh_l", "shin_l",  "thigh_r",    "shin_r"};

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A chain of bones along a part: `bones[k]` holds the skin from joint k-1 to joint k
// (`joints` ascending in the part's own measure `s`); around each joint two bones blend.
struct Chain {
    std::vector<float> joints, blend;
    std::vector<uint16_t> bones;
    VertexWeights At(float s) const {
        VertexWeights w;
        size_t k = 0;
        while (k < joints.size() && s >= joints[k]) ++k;
        w.bone = {bones[k], 0, 0, 0};
        w.weight = {1, 0, 0, 0};
        for (size_t i = 0; i < joints.size(); ++i) {
            if (std::fabs(s - joints[i]) >= blend[i]) continue;
            const float t = Smooth((s - (joints[i] - blend[i])) / (2 * blend[i]));
            w.bone = {bones[i], bones[i + 1], 0, 0};
            w.weight = {1 - t, t, 0, 0};
        }
        return w;
    }
};

// One lathed ring, ready to be emitted.
struct Ring {
    Vec3 centre;
    float rx, rz;
    float v;
    VertexWeights w;
};

// How a piece ends where the next one takes over.
enum class End { Open, Flat, Cone };
// How far a cone closing a see-through piece reaches into the next (under half its
// shortest band).
constexpr float kConeDepth = 0.015f;

// Appends the rings (ascending in height) as one lathed strip to `piece`.
// `u` maps the way round (0..1 from the back through the figure's left, 0.5 at the front)
// to the texture's u: a kit's stripe runs down the middle of its texture.
void Lathe(BodyPiece& piece, const std::vector<Ring>& rings, int slices, Vec2 u, End below, End above) {
    Mesh& m = *piece.mesh;
    const uint32_t base = uint32_t(m.positions.size());
    const int rows = int(rings.size());
    for (int r = 0; r < rows; ++r) {
        const Ring& g = rings[size_t(r)];
        const Ring& lo = rings[size_t(std::max(r - 1, 0))];
        const Ring& hi = rings[size_t(std::min(r + 1, rows - 1))];
        const float dy = hi.centre.y - lo.centre.y;
        const float slope = dy != 0 ? ((hi.rx + hi.rz) - (lo.rx + lo.rz)) * 0.5f / dy : 0;
        for (int s = 0; s <= slices; ++s) {
            const float a = float(s) / float(slices) * 6.2831853f;
            const float sa = std::sin(a), ca = std::cos(a);
            m.positions.push_back(g.centre + Vec3(sa * g.rx, 0, ca * g.rz));
            Vec3 n;
            if (g.rx <= 0 || g.rz <= 0) {
                n = Vec3(0, r == 0 ? -1.0f : 1.0f, 0); // a pole
            } else {
                const Vec2 h = glm::normalize(Vec2(sa / g.rx, ca / g.rz));
                n = glm::normalize(Vec3(h.x, -slope, h.y));
            }
            m.normals.push_back(n);
            m.uvs.push_back({u.x * float(s) / float(slices) + u.y, g.v});
            piece.weights.push_back(g.w);
        }
    }
    const uint32_t w = uint32_t(slices + 1);
    for (int r = 0; r + 1 < rows; ++r) {
        const bool poleBelow = rings[size_t(r)].rx <= 0, poleAbove = rings[size_t(r + 1)].rx <= 0;
        for (int s = 0; s < slices; ++s) {
            const uint32_t a = base + uint32_t(r) * w + uint32_t(s), b = a + w;
            if (!poleBelow) m.indices.insert(m.indices.end(), {a, a + 1, b + 1});
            if (!poleAbove) m.indices.insert(m.indices.end(), {a, b + 1, b});
        }
    }
    // An end where the next piece takes over (the waist, a sleeve's hem) is closed out of
    // sight inside the body: each piece is then a closed surface, whose inner faces the
    // back end need not draw.  A flat cap on the ring's own vertices; for a cloth that may
    // be seen through, a shallow cone into the next piece instead, hidden in it.
    auto cap = [&](int r, bool up, End how) {
        const Ring& g = rings[size_t(r)];
        if (how == End::Open || g.rx <= 0 || g.rz <= 0) return;
        const uint32_t first = base + uint32_t(r) * w;
        if (how == End::Flat) {
            for (uint32_t s = 1; s + 1 < uint32_t(slices); ++s) {
                if (up) m.indices.insert(m.indices.end(), {first, first + s, first + s + 1});
                else m.indices.insert(m.indices.end(), {first, first + s + 1, first + s});
            }
            return;
        }
        const uint32_t tip = uint32_t(m.positions.size());
        m.positions.push_back(g.centre + Vec3(0, up ? kConeDepth : -kConeDepth, 0));
        m.normals.push_back(Vec3(0, up ? 1.0f : -1.0f, 0));
        m.uvs.push_back({u.y, g.v});
        piece.weights.push_back(g.w);
        for (uint32_t s = 0; s < uint32_t(slices); ++s) {
            if (up) m.indices.insert(m.indices.end(), {tip, first + s, first + s + 1});
            else m.indices.insert(m.indices.end(), {tip, first + s + 1, first + s});
        }
    };
    if (rows >= 2) {
        cap(0, false, below);
        cap(rows - 1, true, above);
    }
}

// Leaves out rings (not the ends, not `keep`) while the outline through the rings either
// side stays within `tolerance` of them, the ring that matters least first.
template <class Keep>
void Simplify(std::vector<Ring>& rings, std::vector<float>& dys, float tolerance, Keep keep) {
    if (tolerance <= 0) return;
    // How far a ring's outline (half width and half depth against its height) stands from
    // the straight line between its neighbours'.
    auto off = [&](size_t k) {
        auto dist = [&](float r0, float r1, float r) {
            const Vec2 a(dys[k - 1], r0), b(dys[k + 1], r1), p(dys[k], r);
            const Vec2 ab = b - a;
            const float len = glm::length(ab);
            if (len <= 0) return glm::length(p - a);
            return std::fabs(ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) / len;
        };
        return std::max(dist(rings[k - 1].rx, rings[k + 1].rx, rings[k].rx), dist(rings[k - 1].rz, rings[k + 1].rz, rings[k].rz));
    };
    for (;;) {
        size_t best = 0;
        float least = tolerance;
        for (size_t k = 1; k + 1 < rings.size(); ++k) {
            if (keep(k)) continue;
            const float d = off(k);
            if (d <= least) { least = d; best = k; }
        }
        if (!best) return;
        rings.erase(rings.begin() + long(best));
        dys.erase(dys.begin() + long(best));
    }
}

// Rings a coarser level keeps: the ends of each cloth and where two bones share the skin.
template <class ClothOf>
auto KeepRing(const std::vector<Ring>& rings, const std::vector<float>& dys, ClothOf clothOf) {
    return [&rings, &dys, clothOf](size_t k) {
        if (rings[k].w.weight[1] > 0) return true;
        return clothOf(0.5f * (dys[k - 1] + dys[k])) != clothOf(0.5f * (dys[k] + dys[k + 1]));
    };
}

// Splits a part's rings (ascending) into runs of one cloth, each run into its piece; a
// ring where the cloth changes belongs to both runs, so the pieces share it.
template <class ClothOf>
void EmitPart(BodyMeshes& out, const BodyShape& shape, const std::vector<Ring>& rings, const std::vector<float>& dys,
              ClothOf clothOf, int slices, Vec2 shirtU, Vec2 otherU) {
    size_t start = 0;
    while (start + 1 < rings.size()) {
        const BodyCloth c = clothOf(0.5f * (dys[start] + dys[start + 1]));
        size_t end = start + 1;
        while (end + 1 < rings.size() && clothOf(0.5f * (dys[end] + dys[end + 1])) == c) ++end;
        BodyPiece& piece = out.pieces[size_t(c)];
        // The cloths either side (the part's ends are poles, which need no cap).
        const BodyCloth before = start > 0 ? clothOf(0.5f * (dys[start - 1] + dys[start])) : c;
        const BodyCloth after = end + 1 < rings.size() ? clothOf(0.5f * (dys[end] + dys[end + 1])) : c;
        auto endTo = [&](BodyCloth next) {
            if (!shape.seeThrough[size_t(c)]) return End::Flat;
            // Two see-through cloths (one kit) close each other on their shared ring.
            return shape.seeThrough[size_t(next)] ? End::Open : End::Cone;
        };
        Lathe(piece, std::vector<Ring>(rings.begin() + long(start), rings.begin() + long(end) + 1), slices,
              c == BodyCloth::Shirt ? shirtU : otherU, endTo(before), endTo(after));
        start = end;
    }
}

} // namespace

SceneObject* FindBone(SceneObject& figure, const std::string& name) {
    Transform* t = figure.transform().FindBelow(name);
    return t ? &t->object() : nullptr;
}

float BodyLevelBelow(int level) { return level > 0 && level < kBodyLevels ? kDetail[level].below : 0; }

BodyMeshes BuildBodyMeshes(SceneObject& figure, const BodyShape& shape, int level) {
    const Detail& detail = kDetail[std::clamp(level, 0, kBodyLevels - 1)];
    BodyMeshes out;
    Vec3 at[BoneCount];
    for (int b = 0; b < BoneCount; ++b) {
        SceneObject* o = FindBone(figure, kBoneNames[b]);
        if (!o) return {};
        at[b] = figure.transform().InverseTransformPoint(o->transform().position());
        out.bones.push_back(kBoneNames[b]);
    }
    out.pieces.resize(kBodyClothCount);
    for (int c = 0; c < kBodyClothCount; ++c) {
        out.pieces[size_t(c)].cloth = BodyCloth(c);
        out.pieces[size_t(c)].mesh = std::make_shared<Mesh>();
        out.pieces[size_t(c)].mesh->name = "Body";
    }
    const float b = shape.build;

    // The torso: hips, spine, chest and the base of the neck, measured up from the hips joint.
    {
        const Chain chain{{at[Spine].y - at[Hips].y, at[Chest].y - at[Hips].y, at[Neck].y - at[Hips].y},
                          {kTorsoBlend, kTorsoBlend, kNeckBlend},
                          {Hips, Spine, Chest, Neck}};
        const float top = std::end(kTorso)[-1].dy, bottom = kTorso[0].dy;
        std::vector<Ring> rings;
        std::vector<float> dys;
        for (const Row& r : kTorso) {
            // The neck blend reaches only the ring at its base.
            const Vec3 c = Vec3(at[Hips].x, at[Hips].y + r.dy, at[Hips].z);
            rings.push_back({c, r.rx * b, r.rz * b, 1 - kLastV * (top - r.dy) / (top - bottom), chain.At(r.dy)});
            dys.push_back(r.dy);
        }
        // The shirt's stripe down its front; the shorts' twice round, down both sides.
        auto clothOf = [](float dy) { return dy < kWaist ? BodyCloth::Shorts : BodyCloth::Shirt; };
        Simplify(rings, dys, detail.ringTolerance, KeepRing(rings, dys, clothOf));
        EmitPart(out, shape, rings, dys, clothOf, detail.torso, {1, 0}, {2, 0});
        out.chestDepth = 0.126f * b;
    }
    // Arms and legs: two bones each, bending at the elbow or the knee.  The round of the
    // shoulder and of the hip sits on the joint, so it turns in place with the limb.
    // A limb's stripe runs down its outer side (`outward` +1 on the left, -1 on the right).
    auto limb = [&](Bone upper, Bone lower, const Row* rows, size_t count, float blend, float outward, auto clothOf) {
        const Vec3 top = at[upper], mid = at[lower];
        const float len = top.y - mid.y;
        const Chain chain{{len}, {blend}, {upper, lower}};
        const float first = rows[0].dy, last = rows[count - 1].dy;
        std::vector<Ring> rings;
        std::vector<float> dys;
        for (size_t i = count; i-- > 0;) { // ascending
            const Row& r = rows[i];
            Vec3 c = top + Vec3(0, r.dy, 0);
            if (r.dy < 0 && len > 0) c = glm::mix(top, mid, -r.dy / len) * Vec3(1, 0, 1) + Vec3(0, c.y, 0);
            const float v = 1 - (kLimbV0 + (kLastV - kLimbV0) * (first - r.dy) / (first - last));
            rings.push_back({c, r.rx * b, r.rz * b, v, chain.At(-r.dy)});
            dys.push_back(r.dy);
        }
        const Vec2 u{1, 0.25f * outward};
        Simplify(rings, dys, detail.ringTolerance, KeepRing(rings, dys, clothOf));
        EmitPart(out, shape, rings, dys, clothOf, detail.limb, u, u);
    };
    const bool longSleeves = shape.longSleeves;
    auto armCloth = [longSleeves](float dy) { return longSleeves || dy > kShortSleeve ? BodyCloth::Shirt : BodyCloth::Skin; };
    const float shorts = shape.longShorts ? kLongShorts : kShortShorts;
    const float socks = shape.longShorts ? kLongShorts : kSockTop;
    auto legCloth = [shorts, socks](float dy) {
        if (dy > shorts) return BodyCloth::Shorts;
        return dy > socks ? BodyCloth::Skin : BodyCloth::Socks;
    };
    limb(UpperL, ForeL, kArm, std::size(kArm), kElbowBlend, 1, armCloth);
    limb(UpperR, ForeR, kArm, std::size(kArm), kElbowBlend, -1, armCloth);
    limb(ThighL, ShinL, kLeg, std::size(kLeg), kKneeBlend, 1, legCloth);
    limb(ThighR, ShinR, kLeg, std::size(kLeg), kKneeBlend, -1, legCloth);
    std::erase_if(out.pieces, [](const BodyPiece& p) { return p.mesh->positions.empty(); });
    return out;
}

namespace {

// Where two pieces that became one met (a wall player's shirt and shorts, both the kit),
// their caps on the shared ring face each other: both go, the surface stays closed.
void DropFacingCaps(Mesh& m) {
    // Corners at the same point (to 10 um) are one corner: an id each, in order of first use.
    struct PointHash {
        size_t operator()(const std::array<float, 3>& k) const {
            uint64_t h = 1469598103934665603ull; // FNV-1a, 64-bit on every platform (wasm's size_t is 32)
            for (float f : k) h = (h ^ uint64_t(std::hash<float>{}(f))) * 1099511628211ull;
            return size_t(h ^ (h >> 32));
        }
    };
    std::unordered_map<std::array<float, 3>, uint32_t, PointHash> ids;
    ids.reserve(m.positions.size());
    std::vector<uint64_t> idOf(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 q = glm::round(m.positions[i] * 1e5f);
        idOf[i] = ids.emplace(std::array<float, 3>{q.x, q.y, q.z}, uint32_t(ids.size())).first->second;
    }
    // A triangle by its corners from the least: the same triangle the other way round has
    // the same least corner and the other two swapped.
    auto key = [](uint64_t a, uint64_t b, uint64_t c) { return a << 42 | b << 21 | c; };
    std::unordered_map<uint64_t, size_t> seen; // triangle -> its index
    seen.reserve(m.indices.size() / 3);
    std::vector<bool> drop(m.indices.size() / 3, false);
    const bool fits = ids.size() < (1u << 21);
    for (size_t t = 0; fits && t < drop.size(); ++t) {
        std::array<uint64_t, 3> c{idOf[m.indices[3 * t]], idOf[m.indices[3 * t + 1]], idOf[m.indices[3 * t + 2]]};
        std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
        if (auto it = seen.find(key(c[0], c[2], c[1])); it != seen.end() && !drop[it->second]) {
            drop[it->second] = drop[t] = true;
            seen.erase(it);
            continue;
        }
        seen.emplace(key(c[0], c[1], c[2]), t);
    }
    std::vector<uint32_t> kept;
    for (size_t t = 0; t < drop.size(); ++t)
        if (!drop[t]) kept.insert(kept.end(), m.indices.begin() + long(3 * t), m.indices.begin() + long(3 * t + 3));
    m.indices = std::move(kept);
}

// Pieces of one material become one mesh (a keeper's shirt and socks are both the kit):
// one fewer mesh to deform and to upload when the body moves.
void MergeByMaterial(BodyMeshes& body, const std::array<std::shared_ptr<Material>, kBodyClothCount>& materials) {
    for (size_t i = 0; i < body.pieces.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            BodyPiece& into = body.pieces[j];
            BodyPiece& from = body.pieces[i];
            if (from.mesh->positions.empty() || materials[size_t(into.cloth)] != materials[size_t(from.cloth)]) continue;
            Mesh& a = *into.mesh;
            const Mesh& b = *from.mesh;
            const uint32_t base = uint32_t(a.positions.size());
            a.positions.insert(a.positions.end(), b.positions.begin(), b.positions.end());
            a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
            a.uvs.insert(a.uvs.end(), b.uvs.begin(), b.uvs.end());
            for (uint32_t k : b.indices) a.indices.push_back(base + k);
            into.weights.insert(into.weights.end(), from.weights.begin(), from.weights.end());
            DropFacingCaps(a);
            from.mesh = std::make_shared<Mesh>();
            from.weights.clear();
            break;
        }
}

} // namespace

float DressSkinnedBody(World& w, SceneObject& figure, const BodyShape& shape,
                       const std::array<std::shared_ptr<Material>, kBodyClothCount>& materials) {
    // Every level has the same pieces (the cloths do not depend on the detail).
    std::vector<BodyMeshes> levels;
    for (int l = 0; l < kBodyLevels; ++l) {
        levels.push_back(BuildBodyMeshes(figure, shape, l));
        if (levels.back().pieces.size() != levels.front().pieces.size()) return 0;
        MergeByMaterial(levels.back(), materials);
    }
    BodyMeshes& body = levels.front();
    if (body.pieces.empty()) return 0;
    static const char* const kNames[kBodyClothCount] = {"Shirt", "Shorts", "Skin", "Socks"};
    bool made = false;
    for (size_t i = 0; i < body.pieces.size(); ++i) {
        const BodyPiece& p = body.pieces[i];
        const auto& mat = materials[size_t(p.cloth)];
        if (!mat || p.mesh->positions.empty()) continue;
        std::vector<anim::SkinLevel> skins;
        for (int l = 0; l < kBodyLevels; ++l) {
            BodyPiece& at = levels[size_t(l)].pieces[i];
            skins.push_back({at.mesh, std::move(at.weights), BodyLevelBelow(l)});
        }
        SceneObject* o = w.CreateObject(kNames[size_t(p.cloth)], &figure);
        auto* skin = o->AddComponent<anim::SkinnedMesh>();
        std::string error;
        if (!skin->Bind(figure.transform(), std::move(skins), body.bones, &error)) {
            Logf("Body not skinned: {}", error);
            continue;
        }
        auto* r = o->GetComponent<MeshRenderer>();
        r->SetSharedMaterial(mat);
        made = true;
    }
    return made ? body.chestDepth : 0;
}
