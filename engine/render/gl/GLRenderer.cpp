#include "engine/render/gl/GLRenderer.h"
#include "engine/files/OutputPath.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInfo.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RestPlan.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLBackend.h"
#include "engine/render/gl/GLState.h"
#include "engine/render/gl/GLTextures.h"
#include "engine/render/passes/Passes.h"
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <stb_image_write.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng::gl {

struct GLRenderer::Impl {
    GLBackend backend;
    MeshInfoCache meshes;
    ShadowCache shadows;
    EdgeCache edges;
    RestPlanner rest;
    StillBodies still;
    DrawList list;
    int targetW = 0, targetH = 0;               // the window's drawable, 0 = the screen's size
    // The frame off-screen at the screen's size, for a window buffer of another size.
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fboW = 0, fboH = 0;
    bool offscreen = false;                     // the last frame was drawn there
    int windowDepthStencil = -1;                // the window's buffer has depth and stencil (-1: not asked yet)
    bool skipUnchanged = false;
    bool plainSampling = true;
    bool fringes = true;
    bool restRedraw = true;
    bool restWhole = false;                     // checks: the kept frame drawn whole every time
    bool windowKeeps = false;                   // the kept frame is the window's own buffer
    bool windowMultisampled = false;            // nothing can be copied into the window's buffer
    std::vector<std::array<int, 4>> present;    // the parts of the window's buffer to show (empty: swap)
    std::vector<std::array<int, 4>> redrawn;    // the parts drawn again (empty: whole)
    std::vector<ClipBox> clips;                 // this frame's redrawn parts (empty: drawn whole)
    uint64_t overlaySignature = 0;              // what the overlay drawn after this frame looks like
    uint64_t shownSignature = 0;                // what the frame last drawn looked like; 0 = unknown
    uint64_t shownView = 0;                     // the cameras' part of the last frame's signature
    bool viewMoved = false;                     // that part changed at the frame before
    uint64_t frames = 0;
    bool drawn = false; // this frame was drawn (not left as the last one)
    Vec3 lightDir = glm::normalize(Vec3(-0.3f, 0.9f, -0.7f)); // towards the sun: high, behind the kicker
    Vec3 shadowDir = glm::normalize(Vec3(0.3f, -0.9f, 0.7f));

    void EnsureTarget(int w, int h) {
        if (fbo && w == fboW && h == fboH) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colorRb);
            glGenRenderbuffers(1, &depthRb);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        State().BindFramebuffer(fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
        fboW = w;
        fboH = h;
    }
    void ReleaseTarget() {
        if (!fbo) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        State().FramebufferBound(0xFFFFFFFFu); // not known any more
        fbo = colorRb = depthRb = 0;
        fboW = fboH = 0;
    }
    // Whether the window's buffer has depth and stencil, asked of GL once: a window buffer
    // without them (a front that asks for colour only) gets its frames drawn off-screen and
    // copied in, as one of another size does.
    void AskWindowBuffer() {
        if (windowDepthStencil >= 0) return;
        State().BindFramebuffer(0);
        GLint depth = 0, stencil = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
        while (glGetError() != GL_NO_ERROR) {}
        windowDepthStencil = depth >= 16 && stencil >= 8 ? 1 : 0;
        Logf("Renderer: frames drawn {}", windowDepthStencil ? "straight into the window" : "off-screen and copied in");
    }
};

GLRenderer::GLRenderer() : impl_(std::make_unique<Impl>()) {}
GLRenderer::~GLRenderer() = default;

std::string GLRenderer::Describe() {
    auto s = [](GLenum e) { const GLubyte* v = glGetString(e); return v ? std::string((const char*)v) : std::string("?"); };
    return s(GL_VERSION) + " / " + s(GL_RENDERER);
}

bool GLRenderer::Init(std::string& error) { return impl_->backend.Init(error); }

void GLRenderer::Shutdown() {
    if (!impl_) return;
    auto& I = *impl_;
    I.backend.Shutdown();
    I.meshes.Clear();
    I.shadows.casts.clear();
    I.edges.meshes.clear();
    I.shownSignature = 0;
    I.rest.Invalidate();
    I.ReleaseTarget();
}

void GLRenderer::SetDrawableSize(int width, int height) {
    if (width != impl_->targetW || height != impl_->targetH) State().ForgetViewport();
    impl_->targetW = width;
    impl_->targetH = height;
}

void GLRenderer::SetWindowDepthStencil(bool has) {
    if (impl_->windowDepthStencil == (has ? 1 : 0)) return;
    impl_->windowDepthStencil = has ? 1 : 0;
    Logf("Renderer: frames drawn {}", has ? "straight into the window" : "off-screen and copied in");
}

void GLRenderer::SetSkipUnchanged(bool on) {
    impl_->skipUnchanged = on;
    if (!on) impl_->shownSignature = 0;
    if (!on) impl_->rest.Invalidate();
}

void GLRenderer::SetPlainSampling(bool on) { impl_->plainSampling = on; }

void GLRenderer::SetSilhouetteFringes(bool on) {
    if (impl_->fringes != on) impl_->shownSignature = 0;
    impl_->fringes = on;
}

void GLRenderer::SetGpuTiming(bool on) { impl_->backend.SetGpuTiming(on); }

void GLRenderer::SetRestRedraw(bool on, bool whole) {
    impl_->restRedraw = on;
    impl_->restWhole = whole;
    impl_->rest.Invalidate();
}

void GLRenderer::SetWindowMultisampled(bool on) {
    impl_->windowMultisampled = on;
    impl_->rest.Invalidate();
}

void GLRenderer::SetWindowKeepsFrame(bool on) {
    impl_->windowKeeps = on;
    impl_->rest.Invalidate();
}

const std::vector<std::array<int, 4>>& GLRenderer::presentParts() const { return impl_->present; }
const std::vector<std::array<int, 4>>& GLRenderer::redrawnParts() const { return impl_->redrawn; }

void GLRenderer::SetOverlaySignature(uint64_t signature) { impl_->overlaySignature = signature; }

bool GLRenderer::frameDrawn() const { return impl_->drawn; }

void GLRenderer::PresentToWindow(int windowWidth, int windowHeight) {
    auto& I = *impl_;
    if (!I.offscreen || !I.fbo) return; // drawn in the window itself: nothing to copy
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    State().Scissor(false);
    glBlitFramebuffer(0, 0, I.fboW, I.fboH, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    State().FramebufferBound(0);
}

int GLRenderer::DrawOverlay(const OverlayList& list) {
    if (!impl_->drawn) return 0;
    const auto start = std::chrono::steady_clock::now();
    const int n = impl_->backend.DrawOverlay(list, Screen::width(), Screen::height(), impl_->redrawn);
    stats_.drawCalls += n;
    if (World* w = World::currentOrNull())
        w->profile().AddPass("ui", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                             -1, n);
    return n;
}

namespace {
// The textures a frame is about to draw, decoded ahead: opaque bodies' first, then blended.
struct Decode { const Material* mat; };
void DecodeFrame(const FramePlan& plan) {
    std::vector<Decode> opaque, blended;
    for (const PlannedCamera& c : plan.cameras)
        for (const PlannedBody& b : c.bodies) (b.transparent ? blended : opaque).push_back({b.material});
    DecodeAhead(opaque);
    DecodeAhead(blended);
}
double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

void GLRenderer::Render() {
    auto& I = *impl_;
    stats_ = {};
    if (!I.backend.ready()) return;
    World& w = World::current();
    const auto start = std::chrono::steady_clock::now();
    // The frame is drawn straight into the window's own buffer; only when that buffer could
    // not take the screen's size (a surface that cannot follow an orientation change) is it
    // drawn off-screen at the screen's size and copied in, scaled.
    const int W = Screen::width(), H = Screen::height();
    const int TW = I.targetW > 0 ? I.targetW : W, TH = I.targetH > 0 ? I.targetH : H;
    I.AskWindowBuffer();
    const bool offscreen = TW != W || TH != H || I.windowDepthStencil == 0;
    RenderRegistry& reg = RenderRegistry::Of(w);
    std::vector<Camera*> cams;
    for (Camera* c : reg.CamerasByDepth())
        if (c && c->isActiveAndEnabled()) cams.push_back(c);

    // A frame that would look as the one on screen is not drawn at all.
    I.drawn = true;
    I.present.clear();
    I.redrawn.clear();
    if (I.skipUnchanged) {
        const uint64_t signature = FrameSignature(cams, reg, W, H, TW, TH, I.overlaySignature, I.shownView, I.viewMoved);
        if (signature != 0 && signature == I.shownSignature) {
            I.drawn = false;
            return;
        }
        I.shownSignature = signature;
    }
    // At rest the frame is kept and only the parts where something changed are drawn again:
    // in the window's own buffer when the window can show parts of it without a swap, else
    // off-screen (copied in whole).
    I.clips.clear();
    // A multisampled window keeps its frame only where it shows parts of it itself.
    const bool restOk = I.restRedraw && (!I.windowMultisampled || I.windowKeeps);
    const bool rest = I.skipUnchanged && restOk && !offscreen &&
                      I.rest.Plan(cams, reg, W, H, I.overlaySignature, I.restWhole, I.meshes, I.shadowDir, I.clips);
    if (!(I.skipUnchanged && restOk && !offscreen)) I.rest.Invalidate();
    const bool keepInWindow = rest && I.windowKeeps;
    for (const ClipBox& b : I.clips) I.redrawn.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    if (keepInWindow) I.present = I.redrawn.empty() ? std::vector<std::array<int, 4>>{{0, 0, W, H}} : I.redrawn;
    I.offscreen = offscreen || (rest && !keepInWindow);
    if (I.offscreen) I.EnsureTarget(W, H);
    GLState& s = State();
    s.BindFramebuffer(I.offscreen ? I.fbo : 0);
    s.Viewport(0, 0, W, H);
    s.Scissor(false);
    s.DepthMask(true);
    s.ColorMask(true);
    s.StencilMask(0xFF);
    if (cams.empty()) {
        I.rest.Invalidate();
        s.ClearColor(0.05f, 0.07f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    if (++I.frames % 120 == 0) {
        I.shadows.Sweep(I.frames);
        I.edges.Sweep(I.frames);
        I.still.Sweep(I.frames);
        I.backend.Sweep(I.meshes);
    }

    // The plan, then each camera's passes, then sorting and batching on the list.
    const FramePlan plan = PlanFrame(cams, reg, W, H, I.meshes, I.clips, &I.rest, &I.still, I.frames);
    DecodeFrame(plan);
    PassContext ctx(plan);
    ctx.lightDir = I.lightDir;
    ctx.shadowDir = I.shadowDir;
    ctx.plainSampling = I.plainSampling;
    ctx.fringes = I.fringes;
    ctx.textureSize = [](Texture& t) {
        const GLTexture* g = Upload(t);
        return g->name ? Vec2(float(g->w), float(g->h)) : Vec2(0);
    };
    ctx.textureColor = [](Texture& t, Vec2 uv) { return Upload(t)->ColorAt(uv); };
    ctx.shadows = &I.shadows;
    ctx.seen = [&I](const void* key) { return I.rest.Seen(key); };
    ctx.edges = &I.edges;
    ctx.frame = I.frames;
    DrawList& list = I.list;
    list.Clear();
    list.width = W;
    list.height = H;
    list.parts = I.clips;
    for (size_t c = 0; c < plan.cameras.size(); ++c) {
        const PlannedCamera& pc = plan.cameras[c];
        list.cameras.push_back({pc.viewProj, pc.position, pc.background, pc.fogDensity, c == 0});
        const int ci = int(c);
        AddClear(ctx, ci, list);
        AddCrowds(ctx, ci, list);
        AddOpaque(ctx, ci, list);
        stats_.shadows += AddShadows(ctx, ci, list);
        AddEdges(ctx, ci, list);
        AddTransparent(ctx, ci, list);
        AddTrails(ctx, ci, list);
    }
    list.Sort();
    list.Batch();
    ResolveLooks(ctx, list);
    list.JoinSkins();
    stats_.cameras = int(plan.cameras.size()) * int(std::max<size_t>(1, I.clips.size()));
    FrameProfile& profile = w.profile();
    profile.AddPass("plan", Since(start));

    // FREEKICK_DRAWLIST=N: the list of the N-th frame drawn, item by item, to the log.
    static const long dumpFrame = [] {
        const char* e = std::getenv("FREEKICK_DRAWLIST");
        return e && *e ? std::strtol(e, nullptr, 10) : -1L;
    }();
    if (dumpFrame >= 0 && I.frames == uint64_t(dumpFrame)) Logf("DRAWLIST frame {}\n{}", I.frames, list.Describe());

    BackendStats bs;
    I.backend.Execute(list, bs);
    stats_.drawCalls = bs.drawCalls;
    stats_.transparent = bs.transparent;
    stats_.partialRects = int(I.clips.size());
    for (size_t p = 0; p < size_t(Pass::Count); ++p)
        if (bs.passDraws[p] || bs.passMs[p] > 0)
            profile.AddPass(PassName(Pass(p)), bs.passMs[p], bs.passGpuMs[p], bs.passDraws[p]);
}

bool SaveScreenshot(const std::string& file, int width, int height, std::string& error) {
    std::vector<unsigned char> px(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1); // reads the frame buffer the frame was drawn in
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the frame is opaque
    stbi_flip_vertically_on_write(1);
    // Encoded in memory, then written whole through the output module: a short write or a
    // full disk is reported, and a kill leaves the old file or the new one, never a part.
    std::string png;
    const int encoded = stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size_t(size)); },
        &png, width, height, 4, px.data(), width * 4);
    if (!encoded) {
        error = fmt::format("cannot encode {}", file);
        return false;
    }
    return ReplaceFile(file, png, error);
}

std::vector<uint8_t> ReadPixels(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

Vec3 AverageColor(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return Vec3(0);
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    double r = 0, g = 0, b = 0;
    for (size_t i = 0; i < px.size(); i += 4) { r += px[i]; g += px[i + 1]; b += px[i + 2]; }
    const double n = double(w) * h;
    return Vec3(float(r / n), float(g / n), float(b / n));
}

} // namespace eng::gl
