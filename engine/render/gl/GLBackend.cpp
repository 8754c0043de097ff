#include "engine/render/gl/GLBackend.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLCrowd.h"
#include "engine/render/gl/GLState.h"
#include "engine/render/gl/GLTextures.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace eng::gl {

namespace {

// Each look the game names is drawn by its own small program, built from these
// bodies with MODE (0 lit, 1 unlit, 2 particle: 2 x tint x texture, 3 flat colour
// for shadows), TEX (a main texture), FADE (trails: alpha falls with u) and VCOLOR (a
// colour per vertex: batches of several looks) set:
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
#ifdef VCOLOR
layout(location = 3) in vec4 aColor;
flat out vec4 vColor;
#endif
#ifdef SKIN
// A body bent by its bones: each point follows up to four of its member's bones by weight.
// The member's vectors of the draw's palette (from its first, aMember) hold its colour, its
// texture slot, then three a bone (the rows of its 3 x 4 matrix from the rest shape to the
// world).  A uniform block, not a texture: software GL reads it as plain memory, where a
// texel fetch runs the whole sampler for every point.
layout(location = 4) in uvec4 aBones;
layout(location = 5) in vec4 aWeights;
layout(location = 6) in uint aMember;
layout(std140) uniform Bones { vec4 uPalette[PALETTE_SIZE]; };
vec4 Palette(int i) { return uPalette[i]; }
flat out vec4 vColor;
flat out float vSlot;
#endif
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
#ifdef VCOLOR
    vColor = aColor;
#endif
#ifdef SKIN
    int first = int(aMember);
    // The first bone always; the others where they weigh (most points follow one or two).
    int x = first + 2 + 3 * int(aBones.x);
    vec4 r0 = aWeights.x * Palette(x), r1 = aWeights.x * Palette(x + 1), r2 = aWeights.x * Palette(x + 2);
    for (int k = 1; k < 4; ++k) {
        float wk = aWeights[k];
        if (wk <= 0.0) break; // the weights come heaviest first, unused slots last
        x = first + 2 + 3 * int(aBones[k]);
        r0 += wk * Palette(x);
        r1 += wk * Palette(x + 1);
        r2 += wk * Palette(x + 2);
    }
    vec4 rest = vec4(aPos, 1.0);
    // uModel: where the bent body is put (its flat shadow on the ground; else nowhere else).
    vec4 w = uModel * vec4(dot(r0, rest), dot(r1, rest), dot(r2, rest), 1.0);
    vColor = Palette(first);
    vec4 info = Palette(first + 1);
    vSlot = info.x;
#else
    vec4 w = uModel * vec4(aPos, 1.0);
#endif
#if defined(TEX) || defined(FADE)
    vUV = aUV;
#endif
#if MODE == 0
#ifdef SKIN
    // Bones carry no shear or uneven scale: the blended matrix turns normals too.  A member
    // of one bone (a rigid part, perhaps scaled unevenly) brings its normals' own matrix.
    vec3 n;
    if (info.y > 0.5) {
        vec3 a = Palette(first + 5).xyz, b = Palette(first + 6).xyz, c = Palette(first + 7).xyz;
        n = normalize(vec3(dot(a, aNormal), dot(b, aNormal), dot(c, aNormal)));
    } else {
        n = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
    }
#else
    vec3 n = normalize(uNormalMat * aNormal);
#endif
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
#if defined(VCOLOR) || defined(SKIN)
flat in vec4 vColor;
#endif
#ifdef SKIN
flat in float vSlot;
// The draw's textures as the layers of one: a single sample a pixel (software GL runs
// every branch of a choice between samplers, each sample in full).
uniform mediump sampler2DArray uSkinTex;
#endif
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
#if defined(VCOLOR) || defined(SKIN)
    c *= vColor;
#endif
#if defined(TEX) && defined(SKIN)
    // The member's own layer (none at slot 0), sampled outside the choice: the level is
    // taken from neighbouring pixels, which all run it.
    int slot = int(vSlot + 0.5);
    vec4 t = texture(uSkinTex, vec3(vUV, float(max(slot - 1, 0))));
    if (slot > 0) c *= t;
#elif defined(TEX)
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

// The UI's program: its triangles in pixels, coloured per vertex, over a texture.
const char* kOverlayVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
const char* kOverlayFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUV); }
)";

// The palette's vectors compared at a time: only the stretch from the first that changed
// to the last goes to GL again.
constexpr int kPaletteChunk = 256;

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

GLuint LinkSources(const std::string& defines, const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragment, error);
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

GLuint Link(int key, std::string& error) {
    std::string defines = "#define MODE " + std::to_string(key & 3) + "\n";
    if (key & kTextured) defines += "#define TEX 1\n";
    if (key & kFading) defines += "#define FADE 1\n";
    if (key & kVertexColor) defines += "#define VCOLOR 1\n";
    if (key & kSkinned) {
        defines += "#define SKIN 1\n#define PALETTE_SIZE " + std::to_string(DrawSkin::kMaxTexels) + "\n";
        if ((key & 3) != kFlat) defines += "#define TEX 1\n";
    }
    return LinkSources(defines, kVertex, kFragment, error);
}

struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uTex = -1, uLightDir = -1, uCameraPos = -1,
          uFogColor = -1, uFogDensity = -1;
    uint64_t pass = 0; // the camera pass whose values it holds
};

// The uniform block binding of the bone palette; a draw's part of it, DrawSkin::kMaxTexels
// vectors (16 KB, the least WebGL2 allows a block), is what the program sees.
constexpr GLuint kPaletteBinding = 0;
constexpr GLsizeiptr kPaletteBytes = GLsizeiptr(DrawSkin::kMaxTexels * sizeof(Vec4));
static_assert(kPaletteBytes <= 16384, "a draw's palette fits the uniform block every WebGL2 has");

// A vertex of a skinned draw: the rest shape with the bones it follows, and its member.
struct SkinVertex {
    Vec3 p, n;
    Vec2 uv;
    std::array<uint8_t, 4> bones;
    Vec4 weights;
    uint32_t member;
};

struct Buffers {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t built = 0;     // MeshInfo::built of what they hold (meshes)
    uint64_t contents = 0;  // DrawBatch::contents of what they hold (batches)
    uint64_t shape = 0;     // DrawBatch::shape of the triangles they hold (batches)
    uint64_t used = 0;      // the frame they were last drawn from (meshes)
    GLsizei count = 0;
    void Make(bool colored = false) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ebo);
        State().BindVertexArray(vao);
        State().BindArrayBuffer(vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        const GLsizei stride = colored ? sizeof(ColoredVertex) : sizeof(RenderVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RenderVertex, p));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RenderVertex, n));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RenderVertex, uv));
        if (colored) {
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(ColoredVertex, c));
        }
    }
    template <class V> void FillWith(const std::vector<V>& v, const std::vector<uint32_t>& idx, GLenum usage) {
        State().BindVertexArray(vao);
        State().BindArrayBuffer(vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(V)), v.data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), usage);
    }
    void Fill(const RenderVertex* v, size_t nv, const uint32_t* idx, size_t ni, GLenum usage) {
        State().BindVertexArray(vao);
        State().BindArrayBuffer(vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nv * sizeof(RenderVertex)), v, usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ni * sizeof(uint32_t)), idx, usage);
    }
    void Release() {
        if (!vao) return;
        State().VertexArrayDeleted(vao);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        vao = vbo = ebo = 0;
    }
};

GLenum Face(Cull c) { return c == Cull::Back ? GL_BACK : c == Cull::Front ? GL_FRONT : 0; }

// How a texture is sampled: one level (`level` >= 0, plain bilinear or nearest) or the
// level picked per pixel (-1; one level per sample, or two blended for a trilinear texture,
// which also takes several samples along a slant where GL can), nearest texels for a busy
// image seen small.  Only what changed goes to GL.
void Sample(GLTexture& t, Texture::Filter filter, int level) {
    const bool point = filter == Texture::Filter::Point, one = level >= 0;
    const bool trilinear = filter == Texture::Filter::Trilinear && !one;
    const int base = one ? std::min(level, std::max(0, t.levels - 1)) : 0;
    if (t.baseLevel != base) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        t.baseLevel = base;
    }
    if (t.point != point || t.oneLevel != one || t.trilinear != trilinear) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        one ? (point ? GL_NEAREST : GL_LINEAR)
                            : (point ? GL_NEAREST_MIPMAP_NEAREST : trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST));
        if (t.point != point) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        if (t.trilinear != trilinear && MaxAnisotropy() > 1)
            glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, trilinear ? MaxAnisotropy() : 1.f);
        t.point = point;
        t.oneLevel = one;
        t.trilinear = trilinear;
    }
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

uint32_t LinkProgram(const std::string& defines, const char* vertex, const char* fragment, std::string& error) {
    return LinkSources(defines, vertex, fragment, error);
}

struct GLBackend::Impl {
    Program programs[kProgramKeys];
    GLuint overlayProgram = 0;
    GLint uOverlayProj = -1, uOverlayTex = -1;
    uint64_t pass = 0;
    Mat4 viewProj{1};
    Vec3 cameraPos{0}, fogColor{0};
    float fogDensity = 0;
    Vec3 lightDir = glm::normalize(Vec3(-0.3f, 0.9f, -0.7f));
    std::unordered_map<const Mesh*, Buffers> meshes;
    std::vector<Buffers> batches;
    std::vector<Buffers> skins; // per DrawSkin of the list: its members' rest vertices
    // Per DrawSkin of the list: its textures copied into the layers of one, and which
    // textures they are (held weakly: one that is gone is not taken for a new one).
    struct SkinLayers {
        GLuint name = 0;
        std::vector<std::weak_ptr<void>> from;
    };
    std::vector<SkinLayers> skinLayers;
    GLuint blitRead = 0, blitDraw = 0;
    // The bone palette of every skinned draw of the frame (a uniform buffer), each draw's part
    // at an offset GL allows a block to start at, and what was last put there: only the
    // stretch that changed goes to GL again.
    GLuint palette = 0;
    GLsizeiptr paletteSize = 0;
    GLint paletteAlign = 0;
    std::vector<Vec4> paletteTexels, paletteSent;
    std::vector<SkinVertex> skinScratch;
    std::vector<int> skinBases;
    std::vector<uint32_t> skinIdx;
    Buffers dynamic, colored, overlay, points;
    GLuint ramp = 0;
    GLCrowd crowd;
    std::vector<ColoredVertex> scratch;
    std::vector<uint32_t> scratchIdx;
    // Timer queries per pass, in a ring of frames: a frame's results are read two frames later.
    bool gpuTiming = false;
    struct Query { GLuint id; Pass pass; };
    std::vector<Query> queries[3];
    std::chrono::steady_clock::time_point issued[3]; // when each frame's queries began
    std::vector<GLuint> freeQueries;
    int ring = 0;
    GLuint NewQuery() {
        if (freeQueries.empty()) {
            GLuint q = 0;
            glGenQueries(1, &q);
            return q;
        }
        const GLuint q = freeQueries.back();
        freeQueries.pop_back();
        return q;
    }

    bool Build(int key, std::string& error) {
        Program& p = programs[key];
        p.id = Link(key, error);
        if (!p.id) { p.failed = true; return false; }
        auto U = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.uModel = U("uModel"); p.uViewProj = U("uViewProj"); p.uNormalMat = U("uNormalMat");
        p.uColor = U("uColor"); p.uTex = U("uTex"); p.uLightDir = U("uLightDir"); p.uCameraPos = U("uCameraPos");
        p.uFogColor = U("uFogColor"); p.uFogDensity = U("uFogDensity");
        if (key & kSkinned) {
            // The samplers' units never change: set once.
            State().UseProgram(p.id);
            const GLuint block = glGetUniformBlockIndex(p.id, "Bones");
            if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.id, block, kPaletteBinding);
            glUniform1i(U("uSkinTex"), 0);
        }
        return true;
    }

    /// Binds the program for a look, with this camera's values; null when it cannot be built.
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
        State().UseProgram(p.id);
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
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
            glUniformMatrix3fv(p->uNormalMat, 1, GL_FALSE, &nm[0][0]);
        }
        glUniform4fv(p->uColor, 1, &color[0]);
        return p;
    }

    uint64_t frame = 0;
    Buffers& MeshBuffers(const Mesh& m, MeshInfo& info) {
        Buffers& b = meshes[&m];
        b.used = frame;
        if (!b.vao) b.Make();
        if (b.built != info.built) {
            b.Fill(info.vertices.data(), info.vertices.size(), m.indices.data(), m.indices.size(), GL_STATIC_DRAW);
            b.built = info.built;
            b.count = GLsizei(m.indices.size());
        }
        State().BindVertexArray(b.vao);
        return b;
    }

    // The texture of an item bound and sampled as it asks; false when it has none.
    void BindTextureOf(const DrawItem& it, int level) {
        if (it.ramp) { State().BindTexture(ramp); return; }
        if (!it.texture) return;
        GLTexture* gt = Upload(*it.texture);
        State().BindTexture(gt->name);
        if (gt->name) Sample(*gt, it.texture->filter, level);
    }

    // The frame's bone palette: every skinned draw's vectors, each draw's from an offset
    // (in vectors, `bases`) a uniform block may be bound at.  What is as it was last frame
    // stays in GL.
    void FillPalette(const DrawList& list, std::vector<int>& bases, int64_t& uploaded) {
        bases.clear();
        if (list.skins.empty()) return;
        if (!paletteAlign) {
            glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &paletteAlign);
            paletteAlign = std::max<GLint>(paletteAlign, GLint(sizeof(Vec4)));
        }
        const size_t align = size_t(paletteAlign) / sizeof(Vec4) + (size_t(paletteAlign) % sizeof(Vec4) != 0);
        size_t total = 0;
        for (const DrawSkin& sk : list.skins) {
            total = (total + align - 1) / align * align;
            bases.push_back(int(total));
            total += sk.texels;
        }
        // Room after the last draw's part for the whole block the program declares.
        const size_t vectors = size_t(bases.back()) + DrawSkin::kMaxTexels;
        paletteTexels.assign(vectors, Vec4(0));
        for (size_t k = 0; k < list.skins.size(); ++k) list.skins[k].Palette(&paletteTexels[size_t(bases[k])]);
        const GLsizeiptr bytes = GLsizeiptr(vectors * sizeof(Vec4));
        if (!palette) glGenBuffers(1, &palette);
        glBindBuffer(GL_UNIFORM_BUFFER, palette);
        if (bytes > paletteSize) {
            paletteSize = std::max<GLsizeiptr>(paletteSize, 4 * kPaletteBytes);
            while (paletteSize < bytes) paletteSize *= 2;
            glBufferData(GL_UNIFORM_BUFFER, paletteSize, nullptr, GL_DYNAMIC_DRAW);
            paletteSent.clear();
        }
        // The chunks from the first that changed to the last that did, in one upload.
        const size_t chunks = (vectors + kPaletteChunk - 1) / kPaletteChunk;
        size_t first = chunks, last = 0;
        bool any = false;
        for (size_t c = 0; c < chunks; ++c) {
            const size_t at = c * kPaletteChunk, n = std::min<size_t>(kPaletteChunk, vectors - at);
            if (at + n <= paletteSent.size() && std::memcmp(&paletteSent[at], &paletteTexels[at], n * sizeof(Vec4)) == 0)
                continue;
            first = std::min(first, c);
            last = c;
            any = true;
        }
        if (any) {
            const size_t from = first * kPaletteChunk, to = std::min(vectors, (last + 1) * kPaletteChunk);
            glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(from * sizeof(Vec4)), GLsizeiptr((to - from) * sizeof(Vec4)),
                            &paletteTexels[from]);
            uploaded += int64_t((to - from) * sizeof(Vec4));
        }
        paletteSent = paletteTexels;
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
    }

    // The rest vertices of a skinned draw's members, kept in GL while its meshes stay.
    Buffers& SkinBuffers(const DrawList& list, int k, int64_t& uploaded) {
        if (skins.size() < list.skins.size()) skins.resize(list.skins.size());
        const DrawSkin& sk = list.skins[size_t(k)];
        Buffers& b = skins[size_t(k)];
        if (!b.vao) {
            glGenVertexArrays(1, &b.vao);
            glGenBuffers(1, &b.vbo);
            glGenBuffers(1, &b.ebo);
            State().BindVertexArray(b.vao);
            State().BindArrayBuffer(b.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
            const GLsizei stride = sizeof(SkinVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinVertex, p));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinVertex, n));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinVertex, uv));
            glEnableVertexAttribArray(4);
            glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, (void*)offsetof(SkinVertex, bones));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinVertex, weights));
            glEnableVertexAttribArray(6);
            glVertexAttribIPointer(6, 1, GL_UNSIGNED_INT, stride, (void*)offsetof(SkinVertex, member));
        }
        if (b.shape != sk.shape || b.count == 0) {
            skinScratch.clear();
            skinIdx.clear();
            for (size_t m = 0; m < sk.members.size(); ++m) {
                const DrawSkin::Member& mb = sk.members[m];
                const Mesh& mesh = *mb.mesh;
                const uint32_t base = uint32_t(skinScratch.size());
                // A rigid part follows its one bone wholly.
                const bool bent = mesh.skinned();
                for (size_t v = 0; v < mb.info->vertices.size(); ++v) {
                    const RenderVertex& rv = mb.info->vertices[v];
                    SkinVertex sv{rv.p, rv.n, rv.uv, {0, 0, 0, 0}, Vec4(1, 0, 0, 0), mb.offset};
                    if (bent) {
                        // Heaviest first, unused slots last: the program stops at the first that weighs nothing.
                        int order[4] = {0, 1, 2, 3};
                        std::stable_sort(order, order + 4, [&](int a, int b) { return mesh.skinWeights[v][a] > mesh.skinWeights[v][b]; });
                        for (int k = 0; k < 4; ++k) {
                            sv.bones[size_t(k)] = mesh.skinBones[v][size_t(order[k])];
                            sv.weights[k] = std::max(0.f, mesh.skinWeights[v][order[k]]);
                        }
                    }
                    skinScratch.push_back(sv);
                }
                for (uint32_t i : mesh.indices) skinIdx.push_back(base + i);
            }
            b.FillWith(skinScratch, skinIdx, GL_STATIC_DRAW);
            uploaded += int64_t(skinScratch.size() * sizeof(SkinVertex) + skinIdx.size() * sizeof(uint32_t));
            b.count = GLsizei(skinIdx.size());
            b.shape = sk.shape;
        }
        State().BindVertexArray(b.vao);
        return b;
    }

    // A skinned draw's textures as the layers of one array texture on unit 0, sampled as a
    // mesh's would be (every level, bilinear within one).  Copied by GL (a blit a level a
    // layer) when the draw's textures change; one of another size is scaled to the first's.
    void MakeSkinLayers(const DrawList& list, int k) {
        const DrawSkin& sk = list.skins[size_t(k)];
        if (skinLayers.size() < list.skins.size()) skinLayers.resize(list.skins.size());
        SkinLayers& layers = skinLayers[size_t(k)];
        std::vector<GLTexture*> gts;
        bool same = layers.name && layers.from.size() == sk.textures.size();
        for (size_t t = 0; t < sk.textures.size(); ++t) {
            gts.push_back(Upload(*sk.textures[t]));
            same = same && layers.from[t].lock() == sk.textures[t]->backendData;
        }
        GLState& s = State();
        if (!same) {
            int w = 0, h = 0, levels = 0;
            for (const GLTexture* gt : gts)
                if (gt->name && !w) w = gt->w, h = gt->h, levels = std::max(1, gt->levels);
            if (!w) w = h = levels = 1;
            if (!layers.name) glGenTextures(1, &layers.name);
            glBindTexture(GL_TEXTURE_2D_ARRAY, layers.name);
            const GLsizei n = GLsizei(std::max<size_t>(1, sk.textures.size()));
            for (int l = 0; l < levels; ++l)
                glTexImage3D(GL_TEXTURE_2D_ARRAY, l, GL_RGBA8, std::max(1, w >> l), std::max(1, h >> l), n, 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
            const bool point = !sk.textures.empty() && sk.textures[0]->filter == Texture::Filter::Point;
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
            if (!blitRead) glGenFramebuffers(1, &blitRead);
            if (!blitDraw) glGenFramebuffers(1, &blitDraw);
            const int64_t drawn = s.Framebuffer();
            s.Scissor(false);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, blitRead);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitDraw);
            for (size_t t = 0; t < gts.size(); ++t) {
                const GLTexture* gt = gts[t];
                for (int l = 0; l < levels; ++l) {
                    const int lw = std::max(1, w >> l), lh = std::max(1, h >> l);
                    glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, layers.name, l, GLint(t));
                    if (!gt->name) {
                        // No image: what sampling a texture without one gives.
                        const GLfloat none[4] = {0, 0, 0, 1};
                        glClearBufferfv(GL_COLOR, 0, none);
                        continue;
                    }
                    const int sl = std::min(l, std::max(1, gt->levels) - 1);
                    const int sw = std::max(1, gt->w >> sl), sh = std::max(1, gt->h >> sl);
                    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gt->name, sl);
                    glBlitFramebuffer(0, 0, sw, sh, 0, 0, lw, lh, GL_COLOR_BUFFER_BIT,
                                      sw == lw && sh == lh ? GL_NEAREST : GL_LINEAR);
                }
            }
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
            // The target the frame was bound to again (when the cache knew it).
            if (drawn >= 0) glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawn));
            s.FramebufferBound(drawn >= 0 ? GLuint(drawn) : 0xFFFFFFFFu);
            layers.from.clear();
            for (Texture* t : sk.textures) layers.from.push_back(t->backendData);
        }
    }

    void PassState(Pass p) {
        GLState& s = State();
        switch (p) {
        case Pass::Clear:
            s.DepthMask(true);
            s.StencilMask(0xFF);
            s.ColorMask(true);
            break;
        case Pass::Opaque:
        case Pass::Ground:
            s.Blend(false);
            s.DepthTest(true);
            s.DepthFunc(GL_LEQUAL);
            s.DepthMask(true);
            s.Stencil(false);
            s.PolygonOffset(false);
            break;
        case Pass::Shadows:
            // Each pixel darkened once.
            s.Blend(true);
            s.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s.DepthTest(true);
            s.DepthMask(false);
            s.Stencil(true);
            s.StencilFunc(GL_EQUAL, 0, 0xFF);
            s.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            s.PolygonOffset(true, -1.f, -4.f);
            s.Cull(0);
            break;
        case Pass::Edges:
        case Pass::Transparent:
        case Pass::Trails:
            s.Blend(true);
            s.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s.DepthTest(true);
            s.DepthMask(false);
            s.Stencil(false);
            s.PolygonOffset(false);
            if (p != Pass::Transparent) s.Cull(0);
            break;
        case Pass::Count: break;
        }
    }
};

GLBackend::GLBackend() : impl_(std::make_unique<Impl>()) {}
GLBackend::~GLBackend() = default;

bool GLBackend::ready() const { return impl_->programs[kLit].id != 0; }

bool GLBackend::Init(std::string& error) {
    auto& I = *impl_;
    State().Forget(); // a new context: nothing of it is known
    if (!I.Build(kLit, error)) return false;
    I.overlayProgram = LinkSources("", kOverlayVertex, kOverlayFragment, error);
    if (!I.overlayProgram) return false;
    I.uOverlayProj = glGetUniformLocation(I.overlayProgram, "uProj");
    I.uOverlayTex = glGetUniformLocation(I.overlayProgram, "uTex");
    I.dynamic.Make();
    // The soft edges' vertices: position, ramp coordinate, colour as bytes (no normal:
    // the unlit program reads none).
    glGenVertexArrays(1, &I.colored.vao);
    glGenBuffers(1, &I.colored.vbo);
    glGenBuffers(1, &I.colored.ebo);
    State().BindVertexArray(I.colored.vao);
    State().BindArrayBuffer(I.colored.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.colored.ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EdgeVertex), (void*)offsetof(EdgeVertex, p));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(EdgeVertex), (void*)offsetof(EdgeVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EdgeVertex), (void*)offsetof(EdgeVertex, rgba));
    // Bare points (the flat shadows): their position only; the flat program reads nothing else.
    glGenVertexArrays(1, &I.points.vao);
    glGenBuffers(1, &I.points.vbo);
    State().BindVertexArray(I.points.vao);
    State().BindArrayBuffer(I.points.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glGenVertexArrays(1, &I.overlay.vao);
    glGenBuffers(1, &I.overlay.vbo);
    glGenBuffers(1, &I.overlay.ebo);
    State().BindVertexArray(I.overlay.vao);
    State().BindArrayBuffer(I.overlay.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, I.overlay.ebo);
    using V = OverlayList::Vertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), (void*)offsetof(V, rgba));
    // The soft edges' ramp of alpha, made now so that no frame makes it.
    uint8_t ramp[kEdgeRampTexels];
    for (int i = 0; i < kEdgeRampTexels; ++i) ramp[i] = uint8_t(std::lround(255.f * float(i) / float(kEdgeRampTexels - 1)));
    I.ramp = UploadAlphaTexture(ramp, kEdgeRampTexels, 1);
    State().BindVertexArray(0);
    return true;
}

void GLBackend::Shutdown() {
    auto& I = *impl_;
    for (auto& [m, b] : I.meshes) b.Release();
    I.meshes.clear();
    for (auto& b : I.batches) b.Release();
    I.batches.clear();
    for (auto& b : I.skins) b.Release();
    I.skins.clear();
    for (auto& l : I.skinLayers) DeleteTexture(l.name);
    I.skinLayers.clear();
    if (I.blitRead) glDeleteFramebuffers(1, &I.blitRead);
    if (I.blitDraw) glDeleteFramebuffers(1, &I.blitDraw);
    I.blitRead = I.blitDraw = 0;
    if (I.palette) glDeleteBuffers(1, &I.palette);
    I.palette = 0;
    I.paletteSize = 0;
    I.paletteSent.clear();
    for (auto& frame : I.queries) {
        for (const Impl::Query& q : frame) glDeleteQueries(1, &q.id);
        frame.clear();
    }
    for (GLuint q : I.freeQueries) glDeleteQueries(1, &q);
    I.freeQueries.clear();
    I.dynamic.Release();
    I.crowd.Release();
    I.colored.Release();
    I.points.Release();
    I.overlay.Release();
    DeleteTexture(I.ramp);
    I.ramp = 0;
    for (Program& p : I.programs) {
        if (p.id) glDeleteProgram(p.id);
        p = Program{};
    }
    if (I.overlayProgram) glDeleteProgram(I.overlayProgram);
    I.overlayProgram = 0;
    State().Forget();
}

void GLBackend::SetGpuTiming(bool on) {
#ifdef FK_GLES
    (void)on; // GLES 3.0 has no timer queries
#else
    impl_->gpuTiming = on;
#endif
}

void GLBackend::Sweep(MeshInfoCache& meshes) {
    auto& I = *impl_;
    meshes.Sweep([&](const Mesh* m) {
        auto it = I.meshes.find(m);
        if (it == I.meshes.end()) return;
        it->second.Release();
        I.meshes.erase(it);
    });
    // A mesh not drawn on its own for a while (it stands still in a batch, or is not seen)
    // gives its buffers back; drawn alone again, it goes up again from its kept vertices.
    for (auto it = I.meshes.begin(); it != I.meshes.end();) {
        if (I.frame - it->second.used > 120) {
            it->second.Release();
            it = I.meshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GLBackend::Execute(const DrawList& list, BackendStats& stats) {
    auto& I = *impl_;
    GLState& s = State();
    ++I.frame;
    const int W = list.width, H = list.height;
    if (!list.vertices.empty()) // the frame's shadows, soft edges and trails: one upload
        I.dynamic.Fill(list.vertices.data(), list.vertices.size(), list.indices.data(), list.indices.size(), GL_STREAM_DRAW);
    if (!list.coloredVertices.empty())
        I.colored.FillWith(list.coloredVertices, list.coloredIndices, GL_STREAM_DRAW);
    if (!list.points.empty()) {
        s.BindVertexArray(I.points.vao);
        s.BindArrayBuffer(I.points.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.points.size() * sizeof(Vec3)), list.points.data(), GL_STREAM_DRAW);
    }
    if (I.batches.size() < list.batches.size()) I.batches.resize(list.batches.size());
    std::vector<int>& skinBases = I.skinBases;
    I.FillPalette(list, skinBases, stats.skinUploadBytes);
    for (size_t k = 0; k < list.skins.size(); ++k) I.MakeSkinLayers(list, int(k));
    const std::vector<ClipBox> whole{ClipBox{0, 0, W, H}};
    const bool inParts = !list.parts.empty();
    const std::vector<ClipBox>& parts = inParts ? list.parts : whole;
    s.Scissor(inParts);
    stats.passGpuMs.fill(-1);
    const bool timed = I.gpuTiming && !inParts;
#ifdef FK_GLES
    (void)timed;
#else
    if (timed) {
        // The results of two frames back, ready by now (a result not ready is left out).
        // A result longer than the time since its frame began is no measure: llvmpipe gives
        // a query it never saw start (the first of a new context, over a bare clear) as its
        // end's clock reading, hours of "GPU time".  Such a result is left out.
        I.ring = (I.ring + 1) % 3;
        const auto now = std::chrono::steady_clock::now();
        const double since = Ms(I.issued[I.ring], now);
        I.issued[I.ring] = now;
        for (const Impl::Query& q : I.queries[I.ring]) {
            GLuint ready = 0;
            glGetQueryObjectuiv(q.id, GL_QUERY_RESULT_AVAILABLE, &ready);
            GLuint64 ns = 0;
            if (ready) glGetQueryObjectui64v(q.id, GL_QUERY_RESULT, &ns);
            if (ready && double(ns) * 1e-6 <= since) {
                double& ms = stats.passGpuMs[size_t(q.pass)];
                ms = (ms < 0 ? 0 : ms) + double(ns) * 1e-6;
            }
            I.freeQueries.push_back(q.id);
        }
        I.queries[I.ring].clear();
    }
#endif
    auto passStart = std::chrono::steady_clock::now();
    Pass current = Pass::Count;
    auto endPass = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (current != Pass::Count) {
            stats.passMs[size_t(current)] += Ms(passStart, now);
#ifndef FK_GLES
            if (timed) glEndQuery(GL_TIME_ELAPSED);
#endif
        }
        passStart = now;
    };
    auto beginPass = [&](Pass p) {
        current = p;
#ifndef FK_GLES
        if (timed) {
            const GLuint q = I.NewQuery();
            I.queries[I.ring].push_back({q, p});
            glBeginQuery(GL_TIME_ELAPSED, q);
        }
#endif
    };
    auto draws = [&](Pass p, int n) {
        stats.drawCalls += n;
        stats.passDraws[size_t(p)] += n;
    };
    for (const ClipBox& part : parts) {
        if (inParts) s.ScissorBox(part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0);
        int camera = -1;
        for (const DrawItem& it : list.items) {
            if (inParts && !it.rect.Empty() && !it.rect.Meets(part, 0)) continue;
            if (it.camera != camera) {
                camera = it.camera;
                const DrawCamera& c = list.cameras[size_t(camera)];
                ++I.pass;
                I.viewProj = c.viewProj;
                I.cameraPos = c.position;
                I.fogColor = Vec3(c.background);
                I.fogDensity = c.fogDensity;
                endPass();
                current = Pass::Count;
            }
            if (it.pass != current) {
                endPass();
                beginPass(it.pass);
                I.PassState(it.pass);
            }
            switch (it.source) {
            case DrawItem::Source::Mesh: {
                if (it.pass == Pass::Clear) {
                    const Vec4 bg = list.cameras[it.camera].background;
                    s.ClearColor(bg.x, bg.y, bg.z, 1);
                    glClear((list.cameras[it.camera].clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT |
                            GL_STENCIL_BUFFER_BIT);
                    break;
                }
                if (!I.Prepare(it.program, it.model, it.color)) break;
                s.Cull(Face(it.cull));
                Buffers& b = I.MeshBuffers(*it.mesh, *it.info);
                if (it.sampling.split > 0) {
                    // Two bands of one plane: the near one at the texture's full size, plainly,
                    // the far one with per-pixel levels.
                    const ClipBox within = inParts ? part : ClipBox{0, 0, W, H};
                    auto scissor = [&](const ClipBox& c) {
                        s.ScissorBox(c.x0, c.y0, std::max(0, c.x1 - c.x0), std::max(0, c.y1 - c.y0));
                    };
                    s.Scissor(true);
                    I.BindTextureOf(it, 0);
                    scissor(within.And({0, 0, W, it.sampling.split}));
                    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                    I.BindTextureOf(it, -1);
                    scissor(within.And({0, it.sampling.split, W, H}));
                    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                    if (inParts) scissor(part);
                    else s.Scissor(false);
                    draws(it.pass, 2);
                } else {
                    I.BindTextureOf(it, it.sampling.level);
                    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                    draws(it.pass, 1);
                }
                if (it.pass == Pass::Transparent) ++stats.transparent;
                break;
            }
            case DrawItem::Source::Batch: {
                const DrawBatch& batch = list.batches[size_t(it.batch)];
                Buffers& b = I.batches[size_t(it.batch)];
                if (!b.vao) b.Make(true);
                // The same members with the same data in the same places (the goal frame, a
                // figure standing still) find their vertices as the last frame left them.
                if (b.contents != batch.contents || b.count == 0) {
                    const GLenum usage = batch.settled ? GL_STATIC_DRAW : GL_STREAM_DRAW;
                    if (b.shape == batch.shape && b.count > 0) {
                        // The same meshes moved: their triangles are in GL already.
                        batch.Build(I.scratch, nullptr);
                        s.BindVertexArray(b.vao);
                        s.BindArrayBuffer(b.vbo);
                        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(I.scratch.size() * sizeof(ColoredVertex)), I.scratch.data(), usage);
                    } else {
                        batch.Build(I.scratch, &I.scratchIdx);
                        b.FillWith(I.scratch, I.scratchIdx, usage);
                        b.count = GLsizei(I.scratchIdx.size());
                        b.shape = batch.shape;
                    }
                    b.contents = batch.contents;
                }
                if (!I.Prepare(it.program | kVertexColor, Mat4(1), Vec4(1))) break;
                s.Cull(Face(it.cull));
                s.BindVertexArray(b.vao);
                I.BindTextureOf(it, -1);
                glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                draws(it.pass, 1);
                break;
            }
            case DrawItem::Source::Skinned: {
                if (it.batch < 0 || size_t(it.batch) >= list.skins.size() || !I.palette) break;
                const DrawSkin& sk = list.skins[size_t(it.batch)];
                Program* p = I.Prepare(it.program, sk.onto, Vec4(1));
                if (!p) break;
                glBindBufferRange(GL_UNIFORM_BUFFER, kPaletteBinding, I.palette,
                                  GLintptr(size_t(skinBases[size_t(it.batch)]) * sizeof(Vec4)), kPaletteBytes);
                s.Cull(Face(it.cull));
                Buffers& b = I.SkinBuffers(list, it.batch, stats.skinUploadBytes);
                s.ActiveTexture(0);
                glBindTexture(GL_TEXTURE_2D_ARRAY, I.skinLayers[size_t(it.batch)].name);
                glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
                draws(it.pass, 1);
                if (it.pass == Pass::Transparent) ++stats.transparent;
                break;
            }
            case DrawItem::Source::Crowd: {
                s.Cull(0);
                I.BindTextureOf(it, -1);
                if (it.crowd &&
                    I.crowd.Draw(*it.crowd, it.first, it.count, list.cameras[it.camera], &it.color[0], it.texture != nullptr))
                    draws(it.pass, 1);
                break;
            }
            case DrawItem::Source::Dynamic: {
                if (!I.Prepare(it.program, Mat4(1), it.color)) break;
                if (it.ramp && !I.ramp) break;
                s.BindVertexArray(it.points ? I.points.vao : it.colored ? I.colored.vao : I.dynamic.vao);
                I.BindTextureOf(it, -1);
                if (it.indexed)
                    glDrawElements(GL_TRIANGLES, GLsizei(it.count), GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(uintptr_t(it.first) * sizeof(uint32_t)));
                else
                    glDrawArrays(GL_TRIANGLES, GLint(it.first), GLsizei(it.count));
                draws(it.pass, 1);
                break;
            }
            }
        }
        endPass();
        current = Pass::Count;
    }
    s.Scissor(false);
}

int GLBackend::DrawOverlay(const OverlayList& list, int W, int H, const std::vector<std::array<int, 4>>& parts) {
    auto& I = *impl_;
    if (list.commands.empty() || !I.overlayProgram) return 0;
    GLState& s = State();
    s.Viewport(0, 0, W, H);
    s.Blend(true);
    s.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    s.Cull(0);
    s.DepthTest(false);
    s.Stencil(false);
    s.PolygonOffset(false);
    s.Scissor(true);
    s.UseProgram(I.overlayProgram);
    const float L = 0, R = list.width, T = 0, B = list.height;
    const float proj[16] = {2.f / (R - L), 0, 0, 0, 0, 2.f / (T - B), 0, 0, 0, 0, -1, 0, (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    glUniformMatrix4fv(I.uOverlayProj, 1, GL_FALSE, proj);
    glUniform1i(I.uOverlayTex, 0);
    s.BindVertexArray(I.overlay.vao);
    s.BindArrayBuffer(I.overlay.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(OverlayList::Vertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);
    // Only parts of the kept frame were drawn again: the overlay goes over those only
    // (elsewhere it is there already), each draw clipped to the part as well.
    std::vector<std::array<float, 4>> within; // x0, y0, x1, y1, origin top-left
    if (parts.empty()) within.push_back({-1e30f, -1e30f, 1e30f, 1e30f});
    for (const auto& p : parts)
        within.push_back({float(p[0]), float(H) - float(p[1] + p[3]), float(p[0] + p[2]), float(H) - float(p[1])});
    int n = 0;
    for (const auto& w : within)
        for (const OverlayList::Command& c : list.commands) {
            const float x0 = std::max(c.clip[0], w[0]), y0 = std::max(c.clip[1], w[1]);
            const float x1 = std::min(c.clip[2], w[2]), y1 = std::min(c.clip[3], w[3]);
            if (x1 <= x0 || y1 <= y0 || c.count == 0) continue;
            s.ScissorBox(int(x0), int(float(H) - y1), int(x1 - x0), int(y1 - y0));
            s.BindTexture(c.texture);
            glDrawElements(GL_TRIANGLES, GLsizei(c.count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(uintptr_t(c.firstIndex) * sizeof(uint32_t)));
            ++n;
        }
    s.Scissor(false);
    return n;
}

} // namespace eng::gl
