#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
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
    return "?";
}

void DrawList::Clear() {
    cameras.clear();
    items.clear();
    batches.clear();
    vertices.clear();
    indices.clear();
    coloredVertices.clear();
    coloredIndices.clear();
    points.clear();
    parts.clear();
}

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
    if (it.source != DrawItem::Source::Mesh || !it.info) return false;
    if (it.pass == Pass::Opaque) return it.settled || it.info->small || it.fresh;
    return it.pass == Pass::Transparent && it.info->small && it.cull == Cull::None;
}
} // namespace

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
        if (group.empty()) { out.push_back(it); continue; }
        group.insert(group.begin(), i);
        DrawBatch b;
        b.contents = kHashSeed;
        b.shape = kHashSeed;
        b.settled = it.settled && it.pass == Pass::Opaque;
        DrawItem joined = it;
        joined.source = DrawItem::Source::Batch;
        joined.batch = int(batches.size());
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
            anywhere = anywhere || o.rect.Empty();
            joined.rect.Add(o.rect);
            if (o.cull != joined.cull) joined.cull = Cull::None;
        }
        if (anywhere) joined.rect = {};
        batches.push_back(std::move(b));
        out.push_back(joined);
    }
    items = std::move(out);
}

void DrawBatch::Build(std::vector<ColoredVertex>& verts, std::vector<uint32_t>* idx) const {
    verts.clear();
    if (idx) idx->clear();
    for (const Member& m : members) {
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m.model)));
        const uint32_t base = uint32_t(verts.size());
        for (const RenderVertex& v : m.info->vertices) verts.push_back({Vec3(m.model * Vec4(v.p, 1)), nm * v.n, v.uv, m.color});
        if (idx)
            for (uint32_t k : m.mesh->indices) idx->push_back(base + k);
    }
}

int DrawList::Count(Pass p) const {
    int n = 0;
    for (const DrawItem& it : items) n += it.pass == p;
    return n;
}

} // namespace eng
