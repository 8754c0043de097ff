/*
 * Filters the state changes of the frame path: a setter compares the wanted value with the cached
 * one, stores it, and calls GL only when they differ. Single values use -1 for unknown, while
 * groups of values carry a separate known flag. The cache is updated before the GL call and
 * nothing is read back, so code that changes GL directly must report it or call Forget(). The
 * setters also tally calls made and calls left out, which TakeCounts() hands over.
 */
#include "engine/render/gl/GLState.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <cstring>

namespace eng::gl {

namespace {
// An on/off switch of GL: set when unknown or different.
bool Flip(int& have, bool want) {
    // Unknown is -1 and a wanted switch is 0 or 1, so an unknown switch never matches and goes to
    // GL.
    if (have == int(want)) return false;
    have = int(want);
    return true;
}
// The cache is 64 bits wide so that no 32-bit value can look like unknown: a mask of 0xFFFFFFFF is
// kept as 4294967295, not -1.
template <class T> bool Set(int64_t& have, T want) {
    if (have == int64_t(want)) return false;
    have = int64_t(want);
    return true;
}
template <class T, size_t N> bool SetAll(T (&have)[N], bool& known, const T (&want)[N]) {
    // Floats are compared by their bytes, so 0 and -0 count as different, which costs one extra
    // call at most.
    if (known && std::memcmp(have, want, sizeof have) == 0) return false;
    std::memcpy(have, want, sizeof have);
    known = true;
    return true;
}
} // namespace

GLState& State() {
    static GLState s;
    return s;
}

void GLState::Forget() {
    // The counters outlive the reset, since they describe calls already made.
    const Counts keep = counts_;
    *this = GLState{};
    counts_ = keep;
}

GLState::Counts GLState::TakeCounts() {
    const Counts c = counts_;
    counts_ = {};
    return c;
}

// `changed` is evaluated once and has already updated the cache; `call` runs only when it was
// true.
#define FK_STATE(changed, call) \
    do {                        \
        if (changed) {          \
            call;               \
            ++counts_.stateCalls; \
        } else {                \
            ++counts_.skipped;  \
        }                       \
    } while (0)

void GLState::UseProgram(uint32_t p) { FK_STATE(Set(program_, p), glUseProgram(p)); }
void GLState::BindVertexArray(uint32_t v) { FK_STATE(Set(vao_, v), glBindVertexArray(v)); }
void GLState::BindArrayBuffer(uint32_t b) { FK_STATE(Set(arrayBuffer_, b), glBindBuffer(GL_ARRAY_BUFFER, b)); }
void GLState::BindTexture(uint32_t t) {
    // Bindings are cached per unit, because GL keeps one for each.
    const int unit = active_ >= 0 && active_ < kUnits ? int(active_) : 0;
    FK_STATE(Set(texture_[unit], t), glBindTexture(GL_TEXTURE_2D, t));
}
void GLState::ActiveTexture(int unit) { FK_STATE(Set(active_, unit), glActiveTexture(GLenum(GL_TEXTURE0 + unit))); }
void GLState::TextureDeleted(uint32_t t) {
    // The name may be bound on several units. GL can give it to a new texture, whose first bind
    // would be skipped if the old entry stayed.
    for (int64_t& bound : texture_)
        if (bound == int64_t(t)) bound = kUnknown;
}
void GLState::VertexArrayDeleted(uint32_t v) {
    if (vao_ == int64_t(v)) vao_ = kUnknown;
    // A deleted buffer's name may come back for another: its binding is no longer known.
    arrayBuffer_ = kUnknown;
}
void GLState::BindFramebuffer(uint32_t f) { FK_STATE(Set(fbo_, f), glBindFramebuffer(GL_FRAMEBUFFER, f)); }

void GLState::Blend(bool on) { FK_STATE(Flip(blend_, on), on ? glEnable(GL_BLEND) : glDisable(GL_BLEND)); }
void GLState::BlendFunc(uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
    const uint32_t want[4] = {s, d, sa, da};
    FK_STATE(SetAll(blendFunc_, blendFuncKnown_, want), glBlendFuncSeparate(s, d, sa, da));
}
void GLState::DepthTest(bool on) { FK_STATE(Flip(depthTest_, on), on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST)); }
void GLState::DepthFunc(uint32_t f) { FK_STATE(Set(depthFunc_, f), glDepthFunc(f)); }
void GLState::DepthMask(bool on) { FK_STATE(Flip(depthMask_, on), glDepthMask(on ? GL_TRUE : GL_FALSE)); }
void GLState::Cull(uint32_t face) {
    if (face == 0) {
        FK_STATE(Set(cullFace_, 0), glDisable(GL_CULL_FACE));
        return;
    }
    // Read before Set overwrites it. Going from off to a face makes two calls, enable and face;
    // going from one face to another makes one.
    const bool wasOff = cullFace_ == 0 || cullFace_ == kUnknown;
    if (!Set(cullFace_, face)) { ++counts_.skipped; return; }
    if (wasOff) { glEnable(GL_CULL_FACE); ++counts_.stateCalls; }
    glCullFace(face);
    ++counts_.stateCalls;
}
void GLState::Scissor(bool on) { FK_STATE(Flip(scissor_, on), on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST)); }
void GLState::ScissorBox(int x, int y, int w, int h) {
    const int want[4] = {x, y, w, h};
    FK_STATE(SetAll(scissorBox_, scissorBoxKnown_, want), glScissor(x, y, w, h));
}
void GLState::Viewport(int x, int y, int w, int h) {
    const int want[4] = {x, y, w, h};
    FK_STATE(SetAll(viewport_, viewportKnown_, want), glViewport(x, y, w, h));
}
void GLState::Stencil(bool on) { FK_STATE(Flip(stencil_, on), on ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST)); }
void GLState::StencilFunc(uint32_t f, int ref, uint32_t mask) {
    // The cast keeps the bits of `ref`, so different references still compare as different.
    const uint32_t want[3] = {f, uint32_t(ref), mask};
    FK_STATE(SetAll(stencilFunc_, stencilFuncKnown_, want), glStencilFunc(f, ref, mask));
}
void GLState::StencilOp(uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t want[3] = {a, b, c};
    FK_STATE(SetAll(stencilOp_, stencilOpKnown_, want), glStencilOp(a, b, c));
}
void GLState::StencilMask(uint32_t m) { FK_STATE(Set(stencilMask_, m), glStencilMask(m)); }
void GLState::ColorMask(bool on) {
    const GLboolean b = on ? GL_TRUE : GL_FALSE;
    FK_STATE(Flip(colorMask_, on), glColorMask(b, b, b, b));
}
void GLState::PolygonOffset(bool on, float factor, float units) {
    FK_STATE(Flip(polygonOffset_, on), on ? glEnable(GL_POLYGON_OFFSET_FILL) : glDisable(GL_POLYGON_OFFSET_FILL));
    // GL keeps factor and units while the offset is off, so switching back on with the same pair
    // needs only the enable.
    if (!on) return;
    const float want[2] = {factor, units};
    FK_STATE(SetAll(offset_, offsetKnown_, want), glPolygonOffset(factor, units));
}
void GLState::ClearColor(float r, float g, float b, float a) {
    const float want[4] = {r, g, b, a};
    FK_STATE(SetAll(clear_, clearKnown_, want), glClearColor(r, g, b, a));
}

#undef FK_STATE

} // namespace eng::gl
