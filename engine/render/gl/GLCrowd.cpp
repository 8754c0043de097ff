/*
 * Draws a crowd as flat cards with one indexed draw call, all movement being computed in the
 * vertex shader from a few uniforms. A draw first picks and, if needed, links one of two program
 * variants, then brings the static buffers up to date, then sets the uniforms and issues the draw.
 * The buffers are rebuilt only when a different crowd or a new version of it arrives, so an
 * animated frame costs uniforms alone. Programs and the vertex array are bound through the shared
 * state cache. GL objects are made on first use and given back only by an explicit release, which
 * needs the GL context current.
 */
#include "engine/render/gl/GLCrowd.h"
#include "engine/core/Log.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/render/gl/GLState.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng::gl {

namespace {

// Per point: its card's corner (x across -0.5..0.5, y up 0..1), and the card's place and
// facing, its shirts and seed (the same on its four points).  All the motion is worked out here, per point: the
// fragment stage only looks the picture up, keeps the spectators' pixels (the rest of the
// card is left out) and colours their shirts.
const char* kCrowdVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPlace; // position xyz, yaw
layout(location = 2) in vec4 aLook;  // shirt rgb, seed 0..1
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uFogDensity;
uniform vec2 uCard;      // width, height (m)
uniform vec2 uPictures;  // pictures in the sheet, of them standing
uniform float uTime;     // the crowd's clock (s)
uniform float uCheer;    // seconds into a cheer, < 0: none
uniform vec4 uIdle;      // bob height, bobs per second, sway, cheer length (s)
uniform vec4 uWave;      // centre x, centre z, angle now, height (0: none running)
uniform vec3 uJump;      // jump height, jumps per second, wave half width
out vec2 vUV;
flat out vec3 vShirt;
out float vFog;
const float TAU = 6.2831853;
void main() {
    float seed = aLook.w;
    float phase = seed * TAU;
    // The idle motion: a slow bob, the top swaying aside.
    float bob = uIdle.x * (0.5 + 0.5 * sin(uTime * uIdle.y * TAU + phase));
    float sway = uIdle.z * sin(uTime * 0.45 * TAU + phase * 3.0) * aCorner.y;
    // The wave: those whose angle round the bowl it is passing rise.
    // Its angle round the bowl as a diamond angle (0..4 for a turn, no arc tangent), in radians.
    vec2 d = aPlace.xz - uWave.xy;
    float s = d.x / (abs(d.x) + abs(d.y) + 1e-6);
    float around = (d.y >= 0.0 ? s : 2.0 - s) * (TAU / 4.0);
    float off = mod(around - uWave.z + 3.14159265, TAU) - 3.14159265;
    float wave = uWave.w * exp(-off * off / (uJump.z * uJump.z));
    // The cheer: everyone jumping, each a little out of step, dying down over its length.
    float jump = 0.0;
    if (uCheer >= 0.0) {
        float left = clamp(1.0 - uCheer / uIdle.w, 0.0, 1.0);
        jump = uJump.x * left * abs(sin((uCheer * uJump.y + seed * 0.35) * 3.14159265));
    }
    vec3 right = vec3(-cos(aPlace.w), 0.0, sin(aPlace.w));
    vec3 w = aPlace.xyz + right * (aCorner.x * uCard.x + sway) + vec3(0.0, aCorner.y * uCard.y + bob + wave + jump, 0.0);
    // Its picture: one of the seated ones, or one with arms up while it rises.
    float seated = uPictures.x - uPictures.y;
    float pick = floor(fract(seed * 7.31) * 64.0);
    float row = (wave + jump > 0.12) ? seated + mod(pick, max(uPictures.y, 1.0)) : mod(pick, max(seated, 1.0));
    vUV = vec2(aCorner.x + 0.5, (row + aCorner.y) / uPictures.x);
    vShirt = aLook.rgb;
    vFog = 0.0;
    if (uFogDensity > 0.0) vFog = clamp(1.0 - exp(-uFogDensity * length(uCameraPos - w)), 0.0, 0.6);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The sheet's alpha says what a texel is: under 0.3 nothing (left out), under 0.8 a shirt
// (its red the shade, the colour the card's), else as painted (faces, hair, scarves).
const char* kCrowdFragment = R"(
in vec2 vUV;
flat in vec3 vShirt;
in float vFog;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef TEX
    vec4 t = texture(uTex, vUV);
    if (t.a < 0.3) discard;
    vec3 c = t.a < 0.8 ? vShirt * t.r : t.rgb;
#else
    vec3 c = vShirt;
#endif
    c *= uColor.rgb;
    fragColor = vec4(mix(c, uFogColor, vFog), 1.0);
}
)";

// One point of the crowd's buffer: a corner of a card, with its card's attributes.
struct CrowdPoint {
    float corner[2]; // x across -0.5..0.5, y up 0..1
    float place[4];  // position xyz, yaw
    float look[4];   // shirt rgb, seed
};

// One linked variant with its uniform locations. A location stays -1 when the variant does not use
// that uniform, as with uTex in the untextured one, and GL ignores values set at -1, so the
// drawing code can set them all without asking which variant it has.
struct CrowdProgram {
    GLuint id = 0;
    // Remembers a failed link, so that it is tried and logged once and not at every draw.
    bool failed = false;
    GLint uViewProj = -1, uCameraPos = -1, uFogDensity = -1, uFogColor = -1, uCard = -1, uPictures = -1, uTime = -1,
          uCheer = -1, uIdle = -1, uWave = -1, uJump = -1, uColor = -1, uTex = -1;
};

} // namespace

struct GLCrowd::Impl {
    CrowdProgram programs[2]; // untextured, textured
    GLuint vao = 0, points = 0, indices = 0;
    // Together with the version, tells whose cards the buffers hold; it is only compared, never
    // followed.
    const CrowdRenderer* uploaded = nullptr;
    uint64_t version = 0;
    // Cards in the buffers, not points or indices: each has 4 points and 12 indices, 6 for each
    // round of the ring.
    GLsizei count = 0;
    // Must change together with indexBytes: the draw reads indices by this type but works out its
    // byte offset from that size.
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t indexBytes = 2;

    // Links the variant at its first use, then makes it current. The caller's glUniform calls act
    // on the current program, so this has to come before them. Null means the variant cannot be
    // built.
    CrowdProgram* Use(bool textured) {
        CrowdProgram& p = programs[textured ? 1 : 0];
        if (!p.id && !p.failed) {
            std::string error;
            p.id = LinkProgram(textured ? "#define TEX 1\n" : "", kCrowdVertex, kCrowdFragment, error);
            if (!p.id) {
                p.failed = true;
                Logf("Renderer: the crowd's shader does not build: {}", error);
                return nullptr;
            }
            auto U = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.uViewProj = U("uViewProj"); p.uCameraPos = U("uCameraPos"); p.uFogDensity = U("uFogDensity");
            p.uFogColor = U("uFogColor"); p.uCard = U("uCard"); p.uPictures = U("uPictures"); p.uTime = U("uTime");
            p.uCheer = U("uCheer"); p.uIdle = U("uIdle"); p.uWave = U("uWave"); p.uJump = U("uJump");
            p.uColor = U("uColor"); p.uTex = U("uTex");
        }
        if (!p.id) return nullptr;
        State().UseProgram(p.id);
        return &p;
    }

    // Every card's four points in one buffer, each with its card's place and look; the
    // indices go round the ring twice (the second time naming the same points), so a run of
    // cards across the end of the ring is one range of them.
    void Upload(const CrowdRenderer& c) {
        if (!vao) {
            glGenVertexArrays(1, &vao);
            glGenBuffers(1, &points);
            glGenBuffers(1, &indices);
            State().BindVertexArray(vao);
            State().BindArrayBuffer(points);
            // Ten floats a point, 40 bytes. The attribute numbers 0, 1 and 2 below must match the
            // layout locations in the vertex shader.
            constexpr GLsizei stride = sizeof(CrowdPoint);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(CrowdPoint, corner));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(CrowdPoint, place));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(CrowdPoint, look));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices); // kept by the vertex array
        }
        // Bound even when nothing is uploaded, as the draw that follows relies on it. The element
        // buffer binding belongs to the vertex array, so the index uploads below also reach the
        // right buffer only while it is bound.
        State().BindVertexArray(vao);
        // A change to the members is seen only if the crowd's version changes with it; the members
        // themselves are not compared.
        if (uploaded == &c && version == c.version()) return;
        const size_t n = c.members.size();
        static constexpr float kCorner[4][2] = {{-0.5f, 0}, {0.5f, 0}, {-0.5f, 1}, {0.5f, 1}};
        std::vector<CrowdPoint> pts(4 * n);
        for (size_t i = 0; i < n; ++i) {
            const CrowdMember& m = c.members[i];
            for (int k = 0; k < 4; ++k) {
                CrowdPoint& p = pts[4 * i + size_t(k)];
                p.corner[0] = kCorner[k][0];
                p.corner[1] = kCorner[k][1];
                p.place[0] = m.position.x; p.place[1] = m.position.y; p.place[2] = m.position.z; p.place[3] = m.yaw;
                p.look[0] = m.shirt.x; p.look[1] = m.shirt.y; p.look[2] = m.shirt.z; p.look[3] = m.seed;
            }
        }
        // The vertex array does not hold this binding, so it is set again before the upload. The
        // attributes refer to the buffer by name and stay valid when its storage is replaced.
        State().BindArrayBuffer(points);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pts.size() * sizeof(CrowdPoint)), pts.data(), GL_STATIC_DRAW);
        // Two triangles a card, wound as the strip of its corners was.
        static constexpr uint32_t kQuad[6] = {0, 1, 2, 2, 1, 3};
        // The remainder folds the second round onto the first. With 100 cards, k = 1 and k = 101
        // both write 4, 5, 6, 6, 5, 7, the points of card 1.
        auto fill = [&](auto* idx) {
            for (size_t k = 0; k < 2 * n; ++k)
                for (int j = 0; j < 6; ++j) idx[6 * k + size_t(j)] = decltype(+idx[0])(4 * (k % n) + kQuad[j]);
        };
        // The highest index is 4n - 1, so 16384 cards, ending at 65535, still fit 16 bits; one
        // more card needs 32.
        const bool shortIndices = 4 * n <= 65536;
        indexType = shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        indexBytes = shortIndices ? 2 : 4;
        if (shortIndices) {
            std::vector<uint16_t> idx(12 * n);
            fill(idx.data());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        } else {
            std::vector<uint32_t> idx(12 * n);
            fill(idx.data());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        }
        // An empty crowd is recorded too, with a count of 0, which makes the draw stop early.
        uploaded = &c;
        version = c.version();
        count = GLsizei(n);
    }
};

GLCrowd::GLCrowd() : impl_(std::make_unique<Impl>()) {}
GLCrowd::~GLCrowd() = default;

// Also returns false when the crowd is empty or `first` is past its last card. Of `color` only the
// rgb has an effect, as the fragment shader writes an alpha of 1.
bool GLCrowd::Draw(const CrowdRenderer& c, uint32_t first, uint32_t count, const DrawCamera& cam, const float color[4],
                   bool textured) {
    auto& I = *impl_;
    CrowdProgram* p = I.Use(textured);
    if (!p) return false;
    I.Upload(c);
    if (I.count == 0 || first >= uint32_t(I.count)) return false;
    // With `first` below n and `count` at most n, the range ends inside the two rounds of indices
    // and no card is drawn twice.
    count = std::min(count, uint32_t(I.count));
    glUniformMatrix4fv(p->uViewProj, 1, GL_FALSE, &cam.viewProj[0][0]);
    glUniform3fv(p->uCameraPos, 1, &cam.position[0]);
    glUniform1f(p->uFogDensity, cam.fogDensity);
    glUniform3f(p->uFogColor, cam.background.x, cam.background.y, cam.background.z);
    glUniform2f(p->uCard, c.cardSize.x, c.cardSize.y);
    // The shader divides by the number of pictures, hence at least 1. With 8 pictures, 2 of them
    // standing, rows 0 to 5 are the seated ones and rows 6 and 7 the standing ones.
    glUniform2f(p->uPictures, float(std::max(c.pictures, 1)), float(std::clamp(c.standingPictures, 0, c.pictures)));
    glUniform1f(p->uTime, c.clock());
    glUniform1f(p->uCheer, c.cheerAge());
    // The cheer's length is a divisor in the shader, so it is kept above zero; the wave's width
    // below is too.
    glUniform4f(p->uIdle, c.bobHeight, c.bobRate, c.sway, std::max(c.cheerSeconds, 1e-3f));
    // A height of 0 cancels the wave whatever its angle, so the shader needs no separate switch.
    glUniform4f(p->uWave, c.centre.x, c.centre.z, c.waveAngle(), c.waveRunning() ? c.waveHeight : 0.f);
    glUniform3f(p->uJump, c.jumpHeight, c.jumpRate, std::max(c.waveWidth, 1e-3f));
    glUniform4fv(p->uColor, 1, color);
    glUniform1i(p->uTex, 0);
    // The last argument is a byte offset into the bound index buffer. With 100 cards, 16-bit
    // indices, `first` 90 and `count` 20, it starts at byte 1080 and reads 120 indices: cards 90
    // to 99, then 0 to 9.
    glDrawElements(GL_TRIANGLES, GLsizei(6 * count), I.indexType, (void*)(size_t(first) * 6 * I.indexBytes));
    return true;
}

// The destructor deletes no GL objects, so this must run before it while the context is current. A
// later draw builds everything again.
void GLCrowd::Release() {
    auto& I = *impl_;
    if (I.vao) {
        // The state cache is told as well, or it could take a new vertex array given the same name
        // for one already bound.
        State().VertexArrayDeleted(I.vao);
        glDeleteVertexArrays(1, &I.vao);
        glDeleteBuffers(1, &I.points);
        glDeleteBuffers(1, &I.indices);
    }
    I.vao = I.points = I.indices = 0;
    I.uploaded = nullptr;
    I.version = 0;
    for (CrowdProgram& p : I.programs) {
        if (p.id) glDeleteProgram(p.id);
        // Clears the failure mark along with the locations, so a variant that did not build is
        // tried again.
        p = CrowdProgram{};
    }
}

} // namespace eng::gl
