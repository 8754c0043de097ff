/*
 * Combines several textured meshes into one so that they can share an atlas image. Data runs from
 * MergeStatic, which picks the renderers that fit, through MergeIntoAtlas, which puts their points
 * into world space, to SplitAtRepeats, which cuts each triangle into pieces whose coordinates stay
 * within 0..1. That cut must come before the atlas mapping, since a coordinate beyond 1 would land
 * outside the image's tile. The world is changed only at the end, so an early return leaves the
 * sources drawing as before.
 */
#include "engine/render/StaticMerge.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

struct Corner {
    Vec3 p, n;
    Vec2 uv;
};

// The normal is blended without being made unit length again; SplitAtRepeats does that once the
// cutting is done.
Corner Lerp(const Corner& a, const Corner& b, float t) {
    return {a.p + (b.p - a.p) * t, a.n + (b.n - a.n) * t, a.uv + (b.uv - a.uv) * t};
}

// The part of a polygon where coordinate `axis` of its uv is >= `edge` (keep > 0) or <= it.
void Clip(std::vector<Corner>& poly, int axis, float edge, bool above, std::vector<Corner>& out) {
    out.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % n];
        // Both distances are positive on the side that is kept, whichever side that is.
        const float da = above ? a.uv[axis] - edge : edge - a.uv[axis];
        const float db = above ? b.uv[axis] - edge : edge - b.uv[axis];
        if (da >= 0) out.push_back(a);
        // The signs differ here, so da - db is never zero. With u going from 0.5 to 2.5 and edge 1
        // kept above, da = -0.5 and db = 1.5, so t = 0.25 and the new corner has u = 1.
        if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
    }
    // The result goes back into poly, and out keeps the old storage for the next cut.
    poly.swap(out);
}

// The whole repeats a coordinate range touches: [first, last].  A range ending on a whole
// number stays within the repeat below it.
void Repeats(float lo, float hi, int& first, int& last) {
    constexpr float kEps = 1e-4f;
    first = int(std::floor(lo + kEps));
    // A range 0.5..2.5 gives 0 to 2, and 0..1 gives only 0. The max covers a range of no width:
    // 1..1 would otherwise end at 0, before its first repeat.
    last = std::max(first, int(std::ceil(hi - kEps)) - 1);
}

} // namespace

std::shared_ptr<Mesh> SplitAtRepeats(const Mesh& m) {
    auto out = std::make_shared<Mesh>();
    out->name = m.name;
    const bool hasN = m.normals.size() == m.positions.size(), hasUV = m.uvs.size() == m.positions.size();
    std::vector<Corner> poly, cell, scratch;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Corner tri[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = m.indices[i + size_t(k)];
            // A triangle with an index past the points is dropped whole.
            if (v >= m.positions.size()) { ok = false; break; }
            tri[k] = {m.positions[v], hasN ? m.normals[v] : Vec3(0, 1, 0), hasUV ? m.uvs[v] : Vec2(0)};
        }
        if (!ok) continue;
        Vec2 lo = glm::min(glm::min(tri[0].uv, tri[1].uv), tri[2].uv), hi = glm::max(glm::max(tri[0].uv, tri[1].uv), tri[2].uv);
        int u0, u1, v0, v1;
        Repeats(lo.x, hi.x, u0, u1);
        Repeats(lo.y, hi.y, v0, v1);
        for (int cu = u0; cu <= u1; ++cu)
            for (int cv = v0; cv <= v1; ++cv) {
                cell.assign(tri, tri + 3);
                // Only borders between repeats are cut; the outermost ones already bound the
                // triangle, to within the tolerance in Repeats.
                if (cu > u0) Clip(cell, 0, float(cu), true, scratch);
                if (cu < u1) Clip(cell, 0, float(cu + 1), false, scratch);
                if (cv > v0) Clip(cell, 1, float(cv), true, scratch);
                if (cv < v1) Clip(cell, 1, float(cv + 1), false, scratch);
                // The loops cover the bounding box of the coordinates, so a slanted triangle may
                // miss some repeats entirely.
                if (cell.size() < 3) continue;
                const uint32_t base = uint32_t(out->positions.size());
                for (const Corner& c : cell) {
                    out->positions.push_back(c.p);
                    out->normals.push_back(glm::length(c.n) > 0 ? glm::normalize(c.n) : Vec3(0, 1, 0));
                    // The clamp takes up the small overshoot that the tolerance and rounding
                    // leave.
                    out->uvs.push_back(glm::clamp(c.uv - Vec2(float(cu), float(cv)), Vec2(0), Vec2(1)));
                }
                // Cutting a triangle by straight lines leaves it convex, so a fan from its first
                // corner fills it: five corners give three triangles.
                for (uint32_t k = 1; k + 1 < cell.size(); ++k) out->indices.insert(out->indices.end(), {base, base + k, base + k + 1});
            }
    }
    return out;
}

std::shared_ptr<Mesh> MergeIntoAtlas(const std::vector<MergePart>& parts, const atlas::Layout& layout) {
    auto out = std::make_shared<Mesh>();
    for (const MergePart& part : parts) {
        if (!part.mesh || !part.tile) continue;
        const std::shared_ptr<Mesh> pieces = SplitAtRepeats(*part.mesh);
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(part.model)));
        const uint32_t base = uint32_t(out->positions.size());
        for (size_t i = 0; i < pieces->positions.size(); ++i) {
            out->positions.push_back(Vec3(part.model * Vec4(pieces->positions[i], 1)));
            out->normals.push_back(glm::normalize(nm * pieces->normals[i]));
            Vec2 uv;
            layout.ToAtlas(*part.tile, pieces->uvs[i].x, pieces->uvs[i].y, uv.x, uv.y);
            out->uvs.push_back(uv);
        }
        for (uint32_t k : pieces->indices) out->indices.push_back(base + k);
    }
    return out;
}

SceneObject* MergeStatic(World& w, const std::string& name, const std::vector<MeshRenderer*>& sources,
                         const std::string& atlasPath) {
    atlas::Layout layout;
    const std::string file = FindResourceFile(atlasPath, {".atlas"});
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    if (file.empty() || !atlas::Read(text.str(), layout)) {
        Logf("Static merge \"{}\": no atlas layout for {}", name, atlasPath);
        return nullptr;
    }
    std::shared_ptr<Texture> image = Texture::Load(atlasPath);
    if (!image) return nullptr;
    std::vector<MergePart> parts;
    std::vector<MeshRenderer*> merged;
    const Material* look = nullptr;
    for (MeshRenderer* r : sources) {
        if (!r || !r->mesh || r->sharedMaterials.size() != 1 || !r->sharedMaterials[0]) continue;
        const Material& m = *r->sharedMaterials[0];
        const atlas::Tile* tile = m.mainTexture() ? layout.Find(m.mainTexture()->path()) : nullptr;
        const bool same = !look || (m.shader() == look->shader() && m.color() == look->color());
        if (!tile || !same) {
            Logf("Static merge \"{}\": {} drawn on its own (its look is not the atlas's)", name, r->object().name());
            continue;
        }
        // The first renderer that fits sets the shader and colour the later ones must match.
        if (!look) look = &m;
        parts.push_back({r->mesh.get(), r->transform().localToWorld(), tile});
        merged.push_back(r);
    }
    if (parts.empty()) return nullptr;
    SceneObject* o = w.CreateObject(name);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = MergeIntoAtlas(parts, layout);
    r->mesh->name = name;
    // A clone takes the atlas image, because the sources still hold the original material.
    auto mat = look->Clone();
    mat->name = name;
    mat->SetMainTexture(image);
    r->sharedMaterials = {mat};
    r->castShadows = merged.front()->castShadows;
    for (MeshRenderer* s : merged) s->SetEnabled(false);
    return o;
}

} // namespace eng
