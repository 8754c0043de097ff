#pragma once
// A frame as plain items, free of GL: what to draw, in which pass, with which program,
// texture, transform and colour, in the order the back end is to draw it.  The passes
// add their items (engine/render/passes); Sort orders them by their keys and Batch joins
// small opaque meshes of one material into one draw.  The GL back end only executes it.
#include "engine/core/Math.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/MeshInfo.h"
#include <cstdint>
#include <vector>

namespace eng {

class Material;
class Mesh;
class Texture;

/// The passes of a camera, in drawing order.
enum class Pass : uint8_t { Clear, Opaque, Ground, Shadows, Edges, Transparent, Trails, Count };
const char* PassName(Pass p);

/// The programs the back end builds: a look (lit, unlit, a particle tinted twice over,
/// a flat colour for shadows), with or without a texture, fading along u (trails).
enum ProgramMode : int { kLit = 0, kUnlit = 1, kParticle = 2, kFlat = 3 };
constexpr int kTextured = 4, kFading = 8, kVertexColor = 16;
constexpr int kProgramKeys = 32;

/// A vertex of a batch: in the world, with its member's colour.
struct ColoredVertex {
    Vec3 p, n;
    Vec2 uv;
    Vec4 c;
};

/// A vertex of a soft edge: in the world, where it lies across the fringe (u along the
/// ramp of alpha) and its colour as four bytes.
struct EdgeVertex {
    Vec3 p;
    Vec2 uv;
    uint32_t rgba; // red in the lowest byte
};

/// A colour (0..1) as EdgeVertex::rgba.
inline uint32_t PackColor(const Vec4& c) {
    auto byte = [](float v) { return uint32_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.f + 0.5f)); };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16 | byte(c.w) << 24;
}

enum class Cull : uint8_t { None, Back, Front };

/// The soft edges' ramp of alpha: its texels' centres at the ends, so that sampled
/// linearly it goes from 0 to 1 with no wrapping in of the other end.
constexpr int kEdgeRampTexels = 64;
constexpr float kEdgeRampOut = 0.5f / kEdgeRampTexels, kEdgeRampIn = 1.f - 0.5f / kEdgeRampTexels;

/// How a textured draw samples its texture.  `level` -1: the level GL picks per pixel;
/// >= 0: that level only.  `split` > 0: the rows below it sample level 0 and those above
/// per pixel (two draws of the same mesh, each within its band).
struct Sampling {
    int level = -1;
    int split = 0;
};

/// One camera's values for every draw of it.
struct DrawCamera {
    Mat4 viewProj{1};
    Vec3 position{0};
    Vec4 background{0, 0, 0, 1};
    float fogDensity = 0;
    bool clearColor = true; // the first camera clears the colour as well
};

struct DrawItem {
    enum class Source : uint8_t { Mesh, Batch, Dynamic };
    Pass pass = Pass::Opaque;
    uint8_t camera = 0;
    Source source = Source::Mesh;
    int program = kLit;
    Cull cull = Cull::None;
    Texture* texture = nullptr;
    bool ramp = false; // samples the back end's soft-edge ramp instead of a texture
    Sampling sampling;
    // Source::Mesh: the mesh and what was worked out from it.
    const Mesh* mesh = nullptr;
    MeshInfo* info = nullptr;
    // Source::Batch: which of the list's batches.  Source::Dynamic: a range of the list's
    // dynamic vertices (indices when `indexed`, else the vertices themselves).
    int batch = -1;
    uint32_t first = 0, count = 0;
    bool indexed = true;
    bool points = false; // the range is of the list's bare points (flat shadows), not its vertices
    bool colored = false; // the range is of the list's coloured vertices (soft edges)
    Mat4 model{1};
    Vec4 color{1};
    /// Within its pass: opaque nearest first, ground layers highest first, blended
    /// farthest first; others in the order added.
    float depth = 0;
    uint32_t seq = 0;
    /// Where on the frame it (and its shadow) may draw; empty: not known, anywhere.
    ClipBox rect;
    const Material* material = nullptr;
    /// Batching: the body has stood as it is for a while (its buffers can be kept), or its
    /// data changed this frame (it goes to GL again anyway).
    bool settled = false, fresh = false;
};

/// Small opaque meshes of one material drawn in one call, their vertices moved to the world.
struct DrawBatch {
    struct Member {
        const Mesh* mesh;
        const MeshInfo* info;
        Mat4 model;
        Vec4 color;
    };
    std::vector<Member> members;
    bool settled = false; // of bodies standing still: kept in GL frame after frame
    /// What its vertices are (the members, their data and places): a back end that drew
    /// the same contents last frame can draw from the buffers it filled then.
    uint64_t contents = 0;
    /// Which meshes it joins, in order (not where they are): while that stays, its triangles
    /// stay the same and only its vertices go to GL again.
    uint64_t shape = 0;
    /// The members' vertices in the world (and, with `idx`, their triangles), worked out when wanted.
    void Build(std::vector<ColoredVertex>& verts, std::vector<uint32_t>* idx) const;
};

class DrawList {
public:
    std::vector<DrawCamera> cameras;
    std::vector<DrawItem> items;
    std::vector<DrawBatch> batches;
    /// The frame's dynamic geometry (shadows, soft edges, trails), uploaded once.
    std::vector<RenderVertex> vertices;
    std::vector<uint32_t> indices;
    /// Dynamic geometry with a colour per vertex (the soft edges of every look in one draw).
    std::vector<EdgeVertex> coloredVertices;
    std::vector<uint32_t> coloredIndices;
    /// Bare points, three a triangle: the flat shadows (a third of the bytes of full vertices).
    std::vector<Vec3> points;
    /// The parts of the frame to draw (empty: the whole frame).
    std::vector<ClipBox> parts;
    int width = 0, height = 0;

    void Clear();
    DrawItem& Add(const DrawItem& item);
    /// Orders the items: camera, pass, then within the pass by depth and the order added.
    void Sort();
    /// Joins opaque meshes (not ground layers) of one program, texture and culled face into
    /// one draw at the place of the nearest of them, each with its own colour: bodies that
    /// stood still for a while in batches of their own (kept in GL while none changes), small
    /// or freshly changed ones in others.  Blended meshes of one program and texture that
    /// follow each other back to front join too.
    void Batch();
    /// Items of a pass (checks).
    int Count(Pass p) const;
};

} // namespace eng
