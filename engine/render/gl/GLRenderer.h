#pragma once
// The 3D frame on OpenGL: a forward renderer for what the render registry holds.
// Render() plans the frame (engine/render/FramePlan.h), lets each pass add its items
// to a DrawList (engine/render/passes), sorts and batches the list and hands it to the
// GL back end (GLBackend), which only executes it through its own state cache.  Per
// camera (lowest depth first): opaque meshes ("Diffuse" lit, "Unlit/*"), flat shadows
// of lit opaque casters on the ground, soft edges, then blended meshes
// ("Transparent/Diffuse", "Unlit/Transparent", "Particles/Alpha Blended" tinted by
// "_TintColor") and trails, back to front.  Skinned figures (bodies bent by their bones and
// the parts riding on them) are drawn by a skinned program, every figure of one look in
// one draw, their bones in a float texture.  The UI's vertex lists go through the same
// back end (DrawOverlay).  Keeps to the common subset of OpenGL 3.3 core and GLES 3.0.
// Only this module includes GL.
#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"
#include "engine/render/gl/GLTextures.h" // TextureName, TextureSize, ReadPng
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Camera;
class RenderRegistry;
class Texture;
struct OverlayList;
}

namespace eng::gl {

struct RenderStats {
    int drawCalls = 0;
    int cameras = 0;
    int shadows = 0;
    int transparent = 0;
    int partialRects = 0; // parts of the kept frame drawn again at rest (0: drawn whole)
};

class GLRenderer : public FrameSystem {
public:
    GLRenderer();
    ~GLRenderer() override;
    int order() const override { return 100; } // before the UI drawing (200)
    /// Builds the shaders; needs a current GL context.  False with `error` when GL refuses.
    bool Init(std::string& error);
    void Render() override;
    void Shutdown() override;

    /// The frame is drawn straight into the current window's buffer, whose size this is
    /// (0 x 0, the default: the screen's size).  When it differs from the screen's (a
    /// surface that cannot follow an orientation change), the frame is drawn off-screen
    /// at the screen's size instead and PresentToWindow copies it in, scaled.
    void SetDrawableSize(int width, int height);

    /// What the front knows of the window's buffer: whether it has depth and stencil (then
    /// frames are drawn straight into it; without, off-screen and copied in).  Not told, the
    /// renderer asks GL once, at its first frame.
    void SetWindowDepthStencil(bool has);

    /// The window's buffer is multisampled: no frame can be copied into it from off-screen
    /// (GLES and WebGL refuse a copy into a multisampled buffer), so the frame at rest is
    /// drawn again whole instead of kept off-screen (off by default).
    void SetWindowMultisampled(bool on);

    /// Before the swap: copies an off-screen frame into the window's buffer (see
    /// SetDrawableSize); nothing to do when the frame was drawn there.
    void PresentToWindow(int windowWidth, int windowHeight);

    /// When on, a frame that would look exactly as the last one drawn (the same cameras,
    /// meshes, looks, places, trails, overlay and size) is not drawn at all, and
    /// frameDrawn() says so: the front then leaves the window showing the last frame and
    /// does not swap.  Off by default (a caller that always swaps needs every frame drawn).
    void SetSkipUnchanged(bool on);
    /// What the overlay drawn after this renderer (the UI) will look like this frame, as a
    /// hash of its drawing; given before Render when frames may be skipped.
    void SetOverlaySignature(uint64_t signature);
    /// Whether the last Render drew the frame (false: skipped, the last one stands).
    bool frameDrawn() const;

    /// Flat textured meshes (backdrops, the pitch) sample one texture level where GL's
    /// per-pixel choice would give that level all over them or over a band of the frame
    /// (on by default; cheaper on software GL).  The frame looks the same either way.
    void SetPlainSampling(bool on);

    /// With skipping on (and PresentToWindow before each swap): once the view has stood
    /// still for a few frames the frame is kept off-screen, only the parts where something
    /// seen changed (a mesh, its shadow, a trail) are drawn again there, and it is copied
    /// to the window; a change of the overlay draws it whole (on by default).  The frame
    /// looks the same either way.  `whole` (for checks): the kept frame is drawn whole.
    void SetRestRedraw(bool on, bool whole = false);
    /// The window can show parts of its buffer without a swap, the buffer keeping what was
    /// drawn (Window::CanPresentParts): the frame at rest is then kept in the window's own
    /// buffer instead of off-screen, and only the parts drawn again are shown (off by default).
    void SetWindowKeepsFrame(bool on);
    /// How the front shows the frame just drawn: empty for a swap of the whole frame; else
    /// these parts of the window's buffer (x, y, width, height; origin bottom-left), shown
    /// without a swap, so that the buffer keeps the frame (see SetWindowKeepsFrame).
    const std::vector<std::array<int, 4>>& presentParts() const;
    /// The parts drawn again in the last frame (x, y, width, height; origin bottom-left),
    /// empty when it was drawn whole: the overlay is drawn again there only.
    const std::vector<std::array<int, 4>>& redrawnParts() const;

    /// Draws the UI's vertex lists over the frame just drawn (only over the parts drawn
    /// again, at rest; nothing when the frame was left as it was).  Returns the draws.
    int DrawOverlay(const OverlayList& list);

    /// The anti-aliasing of outlines: a fringe fading outwards along every opaque body's
    /// silhouette (on by default; off for comparisons).  The goal frame's soft edges stay.
    void SetSilhouetteFringes(bool on);

    /// Times the passes on the GPU too (timer queries, where GL has them), for the frame
    /// statistics; reading the results is a GL read, so it is off by default.
    void SetGpuTiming(bool on);

    const RenderStats& stats() const { return stats_; }
    /// The GL version and renderer strings, for the log.
    static std::string Describe();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

/// Reads the frame drawn so far (before PresentToWindow) (width x height pixels) and writes it as PNG.
/// False with `error` when the file cannot be written.
bool SaveScreenshot(const std::string& file, int width, int height, std::string& error);
/// RGBA rows of a rectangle of the current frame, bottom row first (tests, tools).
std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);
/// Average RGB (0..255) of a rectangle of the current frame, origin bottom-left (tests, tools).
Vec3 AverageColor(int x, int y, int w, int h);

} // namespace eng::gl
