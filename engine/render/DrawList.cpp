/*
 * Holds the draws of one frame and cuts their number before a back end takes them. Items are
 * added, sorted by camera, pass and depth, and then merged: rigid meshes into batches, skinned
 * bodies into draws that share one palette of bone matrices. A merged item takes the place of its
 * first member and points by index into `batches` or `skins`, so those lists and `items` belong
 * together. Both merging steps scan runs of equal camera and pass, so they need the list sorted
 * first. Each passes over the other's items unchanged.
 */
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinPose.h"
#include "engine/render/Texture.h"
#include <fmt/format.h>
#include <algorithm>

namespace eng {

const char* PassName(Pass p) {
    switch (p) {
    case Pass::Clear: return "clear";
    case Pass::Opaque: return "opaque";
    case Pass::Ground: return "ground";
    case Pass::Shadows: return "shadows";
    case Pass::Edges: return "edges";
    case Pass::Transparent: return "transparent";
    case Pass::Trails: return "trails";
    case Pass::Count: break;
    }
    // Reached for Count and for values outside the enum.
    return "?";
}

// Items hold indices into the batch and skin lists, so these are emptied together; an item kept
// past this would point at nothing.
void DrawList::Clear() {
    cameras.clear();
    items.clear();
    batches.clear();
    skins.clear();
    vertices.clear();
    indices.clear();
    coloredVertices.clear();
    coloredIndices.clear();
    points.clear();
    parts.clear();
}

// `seq` is the item's place in adding order, which later breaks ties in sorting. It is unique only
// while items are added before merging shortens the list. The returned reference holds until the
// next Add, which may move the storage.
DrawItem& DrawList::Add(const DrawItem& item) {
    items.push_back(item);
    items.back().seq = uint32_t(items.size() - 1);
    return items.back();
}

void DrawList::Sort() {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.camera != b.camera) return a.camera < b.camera;
        if (a.pass != b.pass) return a.pass < b.pass;
        if (a.depth != b.depth) {
            switch (a.pass) {
            case Pass::Opaque: return a.depth < b.depth;      // nearest first: hidden pixels fail the depth test
            case Pass::Ground: return a.depth > b.depth;      // the highest layer first: each pixel shaded once
            case Pass::Transparent: return a.depth > b.depth; // back to front
            default: break;
            }
        }
        // Equal depths, and passes without a depth rule, fall back to adding order. As `seq`
        // differs between items, the result is the same each run though std::sort is not stable.
        return a.seq < b.seq;
    });
}

namespace {
// Whether two items may be drawn as one: the same pass, program, texture and culled face;
// opaque ones of the same kind (standing still, or moving), blended ones next to each other.
// Bodies standing still join whatever face they cull: their batch then culls none (the
// hidden faces fail the depth test; the picture is the same).
bool Joins(const DrawItem& a, const DrawItem& b) {
    const bool stillBoth = a.settled && b.settled && a.pass == Pass::Opaque;
    return a.camera == b.camera && a.pass == b.pass && a.program == b.program && a.texture == b.texture &&
           (a.cull == b.cull || stillBoth) && a.settled == b.settled && b.source == DrawItem::Source::Mesh && b.info;
}
// Whether an item may be a member of a batch at all.
bool Batchable(const DrawItem& it) {
    // Settled bodies, small meshes and fresh items qualify in the opaque pass; blended ones must
    // be small and cull nothing. An item already merged has another source and is turned away, as
    // is one without `info`, which Build reads.
    if (it.source != DrawItem::Source::Mesh || !it.info) return false;
    if (it.pass == Pass::Opaque) return it.settled || it.info->small || it.fresh;
    return it.pass == Pass::Transparent && it.info->small && it.cull == Cull::None;
}
} // namespace

// Each item not yet taken gathers the later ones of its camera and pass that can join it. Opaque
// misfits are stepped over and start groups of their own: A1 B1 A2 B2 becomes A1+A2 and B1+B2.
void DrawList::Batch() {
    std::vector<DrawItem> out;
    out.reserve(items.size());
    std::vector<bool> taken(items.size(), false);
    std::vector<size_t> group;
    for (size_t i = 0; i < items.size(); ++i) {
        if (taken[i]) continue;
        const DrawItem& it = items[i];
        group.clear();
        if (Batchable(it)) {
            for (size_t j = i + 1; j < items.size() && items[j].camera == it.camera && items[j].pass == it.pass; ++j) {
                const DrawItem& o = items[j];
                const bool joins = !taken[j] && Batchable(o) && Joins(it, o);
                // Blended: only the ones right behind each other keep the order back to front.
                if (it.pass == Pass::Transparent && !joins) break;
                if (joins) group.push_back(j);
            }
        }
        // An item that found no partner stays an ordinary draw, with its own mesh, model and
        // material.
        if (group.empty()) { out.push_back(it); continue; }
        group.insert(group.begin(), i);
        DrawBatch b;
        // Two hashes, so that a change of place can be told from a change of triangles: a member
        // that moves or changes colour alters `contents` but leaves `shape` as it was.
        b.contents = kHashSeed;
        b.shape = kHashSeed;
        b.settled = it.settled && it.pass == Pass::Opaque;
        DrawItem joined = it;
        joined.source = DrawItem::Source::Batch;
        joined.batch = int(batches.size());
        // Identity and white, because Build puts each member's model and colour into the vertices;
        // keeping them here would apply them twice.
        joined.model = Mat4(1);
        joined.color = Vec4(1);
        joined.mesh = nullptr;
        joined.info = nullptr;
        joined.material = nullptr;
        joined.rect = {};
        bool anywhere = false;
        for (size_t j : group) {
            taken[j] = true;
            const DrawItem& o = items[j];
            b.members.push_back({o.mesh, o.info, o.model, o.color});
            MixValue(b.contents, o.info->built);
            MixValue(b.shape, o.info->trianglesHash); // a body bent by its bones keeps its triangles
            MixValue(b.shape, o.info->points);
            MixValue(b.contents, o.model);
            MixValue(b.contents, o.color);
            // An empty rect means the extent is unknown, not that nothing is drawn. One such
            // member makes the whole batch's rect empty, since a union of the others would claim
            // too small an area.
            anywhere = anywhere || o.rect.Empty();
            joined.rect.Add(o.rect);
            if (o.cull != joined.cull) joined.cull = Cull::None;
        }
        if (anywhere) joined.rect = {};
        batches.push_back(std::move(b));
        out.push_back(joined);
    }
    // Replaced only at the end: `it` and `o` above refer into the old list.
    items = std::move(out);
}

// Writes the members one after another in world space. Without `idx` only the vertices are
// refilled. Normals take the inverse transpose, which keeps them square to the surface under
// uneven scale, and are not brought back to unit length: a model scaled by 2 gives normals of
// length 0.5.
void DrawBatch::Build(std::vector<ColoredVertex>& verts, std::vector<uint32_t>* idx) const {
    verts.clear();
    if (idx) idx->clear();
    for (const Member& m : members) {
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m.model)));
        // Mesh indices count from their own first vertex: after a member of 24 vertices, index 3
        // of the next becomes 27.
        const uint32_t base = uint32_t(verts.size());
        for (const RenderVertex& v : m.info->vertices) verts.push_back({Vec3(m.model * Vec4(v.p, 1)), nm * v.n, v.uv, m.color});
        if (idx)
            for (uint32_t k : m.mesh->indices) idx->push_back(base + k);
    }
}

// Unlike Batch, the scan starts at the item itself, so a lone body also becomes a skin of one
// member and is posed by the same palette. Items without a pose or mesh pass through, among them
// those joined by an earlier call.
void DrawList::JoinSkins() {
    struct Joined {
        size_t item;
        int slot;
    };
    std::vector<Joined> group;
    std::vector<DrawItem> out;
    out.reserve(items.size());
    std::vector<bool> taken(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        if (taken[i]) continue;
        const DrawItem& it = items[i];
        if (it.source != DrawItem::Source::Skinned || !it.pose || !it.mesh) {
            out.push_back(it);
            continue;
        }
        DrawSkin skin;
        skin.onto = it.onto;
        skin.shape = kHashSeed;
        DrawItem joined = it;
        joined.source = DrawItem::Source::Skinned;
        joined.batch = int(skins.size());
        // Only the low two bits are kept, and members are matched on just these, so items that
        // differ in other program bits can share a draw.
        joined.program = (it.program & 3) | kSkinned;
        joined.texture = nullptr;
        joined.mesh = nullptr;
        joined.info = nullptr;
        joined.pose = nullptr;
        joined.material = nullptr;
        // The members' own models go into the palette; `onto`, equal for all of them, is what
        // remains for the draw.
        joined.model = it.onto;
        joined.color = Vec4(1);
        joined.rect = {};
        bool anywhere = false;
        uint32_t texels = 0;
        group.clear();
        for (size_t j = i; j < items.size() && items[j].camera == it.camera && items[j].pass == it.pass; ++j) {
            const DrawItem& o = items[j];
            const bool skinned = !taken[j] && o.source == DrawItem::Source::Skinned && o.pose && o.mesh;
            // Of one culled face: a draw culling none would shade every hidden inner face.
            bool joins = skinned && (o.program & 3) == (it.program & 3) && o.onto == it.onto &&
                         (o.cull == it.cull || it.pass == Pass::Shadows) &&
                         texels + DrawSkin::TexelsOf(*o.pose) <= DrawSkin::kMaxTexels;
            // The draw's textures are sampled as one (the layers of an array): of one filter.
            if (joins && o.texture && !skin.textures.empty() && o.texture->filter != skin.textures[0]->filter)
                joins = false;
            // Slot 0 means no texture and the others count from 1: with A and B listed, B gets 2.
            // This comes after the other tests, so a body turned away by them adds no texture to
            // the draw.
            int slot = 0;
            if (joins && o.texture) {
                const auto at = std::find(skin.textures.begin(), skin.textures.end(), o.texture);
                if (at != skin.textures.end()) slot = int(at - skin.textures.begin()) + 1;
                else if (int(skin.textures.size()) < DrawSkin::kTextures) {
                    skin.textures.push_back(o.texture);
                    slot = int(skin.textures.size());
                } else {
                    joins = false; // out of texture units: the next draw takes it
                }
            }
            // Blended: only the ones right behind each other keep the order back to front.
            if (!joins) {
                if (it.pass == Pass::Transparent) break;
                continue;
            }
            taken[j] = true;
            texels += DrawSkin::TexelsOf(*o.pose);
            group.push_back({j, slot});
        }
        // Opaque members in the order their bodies were added, not nearest first: while the
        // same bodies are drawn, the draw's vertices stay as they are in GL however they move.
        if (it.pass != Pass::Transparent)
            std::sort(group.begin(), group.end(), [&](const Joined& a, const Joined& b) { return items[a.item].seq < items[b.item].seq; });
        for (const Joined& g : group) {
            const DrawItem& o = items[g.item];
            // `offset` is the sum of the texels of the members before it, so it must be worked out
            // after the sort, in the final order.
            skin.members.push_back({o.mesh, o.info, o.pose, o.model, o.color, g.slot, skin.texels});
            skin.texels += DrawSkin::TexelsOf(*o.pose);
            // Pose, model and colour stay out of this hash: they travel in the palette, so a body
            // that only moves leaves `shape` unchanged.
            MixValue(skin.shape, o.mesh);
            MixValue(skin.shape, o.info ? o.info->built : 0);
            anywhere = anywhere || o.rect.Empty();
            joined.rect.Add(o.rect);
            if (o.cull != joined.cull) joined.cull = Cull::None; // the hidden faces fail the depth test
        }
        if (anywhere) joined.rect = {};
        skins.push_back(std::move(skin));
        out.push_back(joined);
    }
    items = std::move(out);
}

// Per member, from its offset: the colour, then the slot and a one-bone flag, then three rows a
// bone. `out` needs room for `texels` rows. Bones past kMaxSkinBones are not written.
void DrawSkin::Palette(Vec4* out) const {
    for (const Member& m : members) {
        Vec4* row = out + m.offset;
        const size_t n = std::min(m.pose->bones.size(), kMaxSkinBones);
        row[0] = m.color;
        row[1] = Vec4(float(m.slot), n == 1 ? 1.f : 0.f, 0, 0);
        for (size_t b = 0; b < n; ++b) {
            // The rows of the 3 x 4 matrix that takes a rest point to the world.
            const Mat4 w = m.model * m.pose->bones[b];
            // glm stores columns first, so w[c][r] over c collects row r; its dot product with (p,
            // 1) is coordinate r of the world point.
            for (int r = 0; r < 3; ++r) row[2 + 3 * b + size_t(r)] = Vec4(w[0][r], w[1][r], w[2][r], w[3][r]);
        }
        // With a single bone one normal matrix serves the whole body; it follows the bone's rows 2
        // to 4, in rows 5 to 7.
        if (n == 1) {
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m.model * m.pose->bones[0])));
            for (int r = 0; r < 3; ++r) row[5 + r] = Vec4(nm[0][r], nm[1][r], nm[2][r], 0);
        }
    }
}

// Works out on the CPU where a rest point lands, from the rows Palette wrote; `row` is the
// member's first row, not the palette's start. Bone 2 begins at row 2 + 3 * 2 = 8. The model is
// already in the rows, so the result is in the world. Weights are not normalised: they must add up
// to 1, or the point is drawn towards the origin or away from it.
Vec3 SkinnedPoint(const Vec4* row, const std::array<uint8_t, 4>& bones, const Vec4& weights, const Vec3& p) {
    Vec4 r0(0), r1(0), r2(0);
    for (int k = 0; k < 4; ++k) {
        // An unused influence is skipped before its bone index is used, so that index need not
        // name a written bone.
        if (weights[k] <= 0) continue;
        const Vec4* b = row + 2 + 3 * int(bones[size_t(k)]);
        r0 += weights[k] * b[0];
        r1 += weights[k] * b[1];
        r2 += weights[k] * b[2];
    }
    const Vec4 rest(p, 1);
    return {glm::dot(r0, rest), glm::dot(r1, rest), glm::dot(r2, rest)};
}

std::string DrawList::Describe() const {
    std::string out = parts.empty() ? std::string("drawn whole\n") : fmt::format("drawn in {} parts:", parts.size());
    for (const ClipBox& b : parts) out += fmt::format(" [{},{} {}x{}]", b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    if (!parts.empty()) out += "\n";
    auto meshName = [](const Mesh* m, const Material* mat) {
        return fmt::format("{}/{}", m ? m->name : std::string("-"), mat ? mat->name : std::string("-"));
    };
    for (const DrawItem& it : items) {
        // Indexed by the Source value: the names must keep the enum's order, and a new source
        // needs one here.
        static const char* kSource[] = {"mesh", "batch", "dynamic", "skinned", "crowd"};
        out += fmt::format("cam{} {:<11} {:<7} prog={:<2} tex={:<24}", int(it.camera), PassName(it.pass),
                           kSource[int(it.source)], it.program, it.texture ? it.texture->path() : std::string("-"));
        if (it.source == DrawItem::Source::Mesh && it.mesh) out += " " + meshName(it.mesh, it.material);
        if (it.source == DrawItem::Source::Batch && it.batch >= 0 && size_t(it.batch) < batches.size()) {
            const DrawBatch& b = batches[size_t(it.batch)];
            out += fmt::format(" {} members{}:", b.members.size(), b.settled ? " settled" : "");
            for (const DrawBatch::Member& m : b.members) out += " " + (m.mesh ? m.mesh->name : std::string("-"));
        }
        if (it.source == DrawItem::Source::Crowd) out += fmt::format(" cards {} from {}", it.count, it.first);
        if (it.source == DrawItem::Source::Dynamic) out += fmt::format(" {} {}", it.count, it.points ? "points" : "indices");
        if (it.sampling.split > 0) out += fmt::format(" split={}", it.sampling.split);
        else if (it.sampling.level >= 0) out += fmt::format(" level={}", it.sampling.level);
        out += "\n";
    }
    return out;
}

// Counts draws as the list stands: after merging, a batch of five meshes counts as one.
int DrawList::Count(Pass p) const {
    int n = 0;
    for (const DrawItem& it : items) n += it.pass == p;
    return n;
}

} // namespace eng
