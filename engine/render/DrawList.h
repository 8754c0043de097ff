#pragma once
// A frame as plain items, free of GL: what to draw, in which pass, with which program,
// texture, transform and colour, in the order the back end is to draw it.  The passes
// add their items (engine/render/passes); Sort orders them by their keys and Batch joins
// small opaque meshes of one material into one draw.  The GL back end only executes it.
#include "engine/core/Math.h"
#include "engine/render/FrameGeometry.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshInfo.h"
#include "engine/render/SkinPose.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class CrowdRenderer;
class Material;
class Mesh;
class Texture;
struct SkinPose;

/// The passes of a camera, in drawing order.
enum class Pass : uint8_t { Clear, Opaque, Ground, Shadows, Edges, Transparent, Trails, Count };
const char* PassName(Pass p);

/// The programs the back end builds: a look (lit, unlit, a particle tinted twice over,
/// a flat colour for shadows), with or without a texture, fading along u (trails), bending
/// skinned bodies by their bones.
enum ProgramMode : int { kLit = 0, kUnlit = 1, kParticle = 2, kFlat = 3 };
constexpr int kTextured = 4, kFading = 8, kVertexColor = 16, kSkinned = 32;
constexpr int kProgramKeys = 64;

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
    /// Skinned: a body bent by its bones (`pose`), one of the list's skins once joined.
    enum class Source : uint8_t { Mesh, Batch, Dynamic, Skinned, Crowd };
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
    // Source::Crowd: the crowd, its cards moved by the back end's crowd program; of them
    // `count` from `first` (going round: past the last card on into the first).
    const CrowdRenderer* crowd = nullptr;
    bool colored = false; // the range is of the list's coloured vertices (soft edges)
    Mat4 model{1};
    Vec4 color{1};
    /// Source::Skinned: the bones the mesh is bent by, and where the bent body is put after
    /// (its flat shadow's projection onto the ground; identity for the body itself).
    const SkinPose* pose = nullptr;
    Mat4 onto{1};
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

/// Skinned bodies of one look drawn in one call: every member's rest points bent by its own
/// bones.  The bones (each with the member's place), its colour and which texture it
/// samples are one row of a palette per member, which the back end puts in a uniform buffer
/// every frame; the rest points with their weights stay in GL while the members' meshes do.
struct DrawSkin {
    /// Textures one draw samples, all of one filter (a member's slot 0: none, k: textures[k - 1]).
    static constexpr int kTextures = 6;
    /// Palette vectors one draw may take (16 KB); members past them go to the next draw.
    static constexpr uint32_t kMaxTexels = 1024;
    /// Texels (RGBA) of a member in the palette: its colour, its slot (x; y 1 when the normal
    /// matrix follows), then three a bone (the rows of its 3 x 4 matrix, the body's place times
    /// the bone's skin).  A member of one bone (a rigid part, perhaps scaled unevenly) then has
    /// the three rows of its normals' matrix (the inverse transpose).
    static uint32_t TexelsOf(const SkinPose& pose) {
        const uint32_t bones = uint32_t(std::min(pose.bones.size(), kMaxSkinBones));
        return 2 + 3 * bones + (bones == 1 ? 3 : 0);
    }
    struct Member {
        const Mesh* mesh;
        const MeshInfo* info;
        const SkinPose* pose;
        Mat4 model;
        Vec4 color;
        int slot;
        uint32_t offset; ///< its first texel in the draw's part of the palette
    };
    std::vector<Member> members;
    uint32_t texels = 0; ///< of the palette, all members
    std::vector<Texture*> textures;
    Mat4 onto{1};
    /// Which meshes it joins, in order: while that stays, so do its vertices in GL.
    uint64_t shape = 0;
    /// The members' texels, one after another, from `out` on (`texels` of them).
    void Palette(Vec4* out) const;
};

/// Where the skinned program puts a rest point `p` following `bones` by `weights`, with the
/// palette texels of its member from `row` on: the same sums the shader makes (checks).
Vec3 SkinnedPoint(const Vec4* row, const std::array<uint8_t, 4>& bones, const Vec4& weights, const Vec3& p);

class DrawList {
public:
    std::vector<DrawCamera> cameras;
    std::vector<DrawItem> items;
    std::vector<DrawBatch> batches;
    std::vector<DrawSkin> skins;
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
    /// After the looks are resolved: joins skinned bodies of one pass, look and culled face
    /// (up to DrawSkin::kTextures textures) into one draw of the list's skins at the place of
    /// the first; blended ones only while they follow each other back to front.
    void JoinSkins();
    /// Items of a pass (checks).
    int Count(Pass p) const;
    /// One line per item in drawing order: pass, source, program, texture, what it draws
    /// (a mesh's name and material, a batch's members), for finding where a frame's draws go.
    std::string Describe() const;
};

} // namespace eng
