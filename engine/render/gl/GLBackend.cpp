#include "engine/render/gl/GLBackend.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLState.h"
#include "engine/render/gl/GLTextures.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <algorithm>
#include <chrono>
#include <cmath>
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
#ifdef VCOLOR
flat in vec4 vColor;
#endif
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
#ifdef VCOLOR
    c *= vColor;
#endif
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
    return LinkSources(defines, kVertex, kFragment, error);
}

struct Program {
    GLuint id = 0;
    bool failed = false;
    GLint uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uTex = -1, uLightDir = -1, uCameraPos = -1,
          uFogColor = -1, uFogDensity = -1;
    uint64_t pass = 0; // the camera pass whose values it holds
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
// level picked per pixel (-1; one level per sample), nearest texels for a busy image seen
// small.  Only what changed goes to GL.
void Sample(GLTexture& t, bool point, int level) {
    const bool one = level >= 0;
    const int base = one ? std::min(level, std::max(0, t.levels - 1)) : 0;
    if (t.baseLevel != base) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        t.baseLevel = base;
    }
    if (t.point != point || t.oneLevel != one) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        one ? (point ? GL_NEAREST : GL_LINEAR) : (point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST));
        if (t.point != point) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        t.point = point;
        t.oneLevel = one;
    }
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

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
    Buffers dynamic, colored, overlay, points;
    GLuint ramp = 0;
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
        if (gt->name) Sample(*gt, it.texture->filter == Texture::Filter::Point, level);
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
    for (auto& frame : I.queries) {
        for (const Impl::Query& q : frame) glDeleteQueries(1, &q.id);
        frame.clear();
    }
    for (GLuint q : I.freeQueries) glDeleteQueries(1, &q);
    I.freeQueries.clear();
    I.dynamic.Release();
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
