#pragma once
// What the back end last set in GL, for the one context this process draws with.
// Every change of state on the frame path goes through here: a call that would set what
// is set already is left out, and nothing is ever read back from GL (a read is a
// synchronous round trip on the web, and a stall on any driver that queues work).
// After Forget() every value is unknown and the next set goes to GL whatever it is.
#include <cstdint>

namespace eng::gl {

class GLState {
public:
    /// Everything unknown (a new context, or code that set GL behind this cache's back).
    void Forget();

    void UseProgram(uint32_t program);
    void BindVertexArray(uint32_t vao);
    void BindArrayBuffer(uint32_t buffer);
    /// Binds on the active texture unit (unit 0 but while skinned bodies take their
    /// textures: ActiveTexture).
    void BindTexture(uint32_t texture);
    /// Makes unit `unit` (below kUnits) the active one; everything else expects unit 0 back.
    void ActiveTexture(int unit);
    static constexpr int kUnits = 8;
    /// A texture was deleted: a binding of its name is no longer known.
    void TextureDeleted(uint32_t texture);
    void BindFramebuffer(uint32_t fbo);
    /// Code that bound a framebuffer itself (a blit's read and draw targets) says what it left bound.
    void FramebufferBound(uint32_t fbo) { fbo_ = fbo; }
    /// The framebuffer this cache last bound, or -1 when it does not know.
    int64_t Framebuffer() const { return fbo_; }
    /// The binding of a vertex array, buffer or framebuffer of this name is no longer known.
    void VertexArrayDeleted(uint32_t vao);

    void Blend(bool on);
    /// Colour and alpha factors (the alpha pair equal to the colour pair unless given).
    void BlendFunc(uint32_t src, uint32_t dst) { BlendFunc(src, dst, src, dst); }
    void BlendFunc(uint32_t src, uint32_t dst, uint32_t srcAlpha, uint32_t dstAlpha);
    void DepthTest(bool on);
    void DepthFunc(uint32_t func);
    void DepthMask(bool on);
    /// Culling off (face 0), or on for that face.
    void Cull(uint32_t face);
    void Scissor(bool on);
    void ScissorBox(int x, int y, int w, int h);
    void Viewport(int x, int y, int w, int h);
    /// The window's buffer changed size: a platform may have set the viewport itself.
    void ForgetViewport() { viewportKnown_ = false; }
    void Stencil(bool on);
    void StencilFunc(uint32_t func, int ref, uint32_t mask);
    void StencilOp(uint32_t fail, uint32_t zfail, uint32_t zpass);
    void StencilMask(uint32_t mask);
    void ColorMask(bool on);
    void PolygonOffset(bool on, float factor = 0, float units = 0);
    void ClearColor(float r, float g, float b, float a);

    /// GL calls made since the counters were last taken (checks and the frame profile).
    struct Counts {
        int stateCalls = 0; // state changes that went to GL
        int skipped = 0;    // changes left out: GL had that state already
    };
    Counts TakeCounts();

private:
    static constexpr int kUnknown = -1;
    int64_t program_ = kUnknown, vao_ = kUnknown, arrayBuffer_ = kUnknown, fbo_ = kUnknown;
    int64_t texture_[kUnits] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
    int64_t active_ = 0; // GL starts at unit 0
    int blend_ = kUnknown, depthTest_ = kUnknown, depthMask_ = kUnknown, scissor_ = kUnknown, stencil_ = kUnknown,
        colorMask_ = kUnknown, polygonOffset_ = kUnknown;
    int64_t cullFace_ = kUnknown, depthFunc_ = kUnknown, stencilMask_ = kUnknown;
    uint32_t blendFunc_[4] = {0, 0, 0, 0};
    bool blendFuncKnown_ = false;
    int scissorBox_[4] = {0, 0, 0, 0};
    bool scissorBoxKnown_ = false;
    int viewport_[4] = {0, 0, 0, 0};
    bool viewportKnown_ = false;
    uint32_t stencilFunc_[3] = {0, 0, 0}, stencilOp_[3] = {0, 0, 0};
    bool stencilFuncKnown_ = false, stencilOpKnown_ = false;
    float offset_[2] = {0, 0};
    bool offsetKnown_ = false;
    float clear_[4] = {0, 0, 0, 0};
    bool clearKnown_ = false;
    Counts counts_;
};

/// The state of the context the process draws with (one per process: the window's).
GLState& State();

} // namespace eng::gl
