#pragma once
// The OpenGL drawing back end: a forward renderer for what the render registry
// holds.  Per camera (lowest depth first): opaque meshes ("Diffuse" lit,
// "Unlit/*"), flat shadows of lit opaque casters on the ground, then blended
// meshes ("Transparent/Diffuse", "Unlit/Transparent", "Particles/Alpha
// Blended" tinted by "_TintColor") and trails, back to front.  Keeps to the
// common subset of OpenGL 3.3 core and GLES 3.0.  Only this module includes GL.
#include "engine/core/FrameSystem.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Texture;
}

namespace eng::gl {

/// A rectangle of the frame in pixels, origin bottom-left.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int cameras = 0;
    int shadows = 0;
    int transparent = 0;
    int stillCopies = 0;  // frames started from the copy of the opaque meshes that stand still
    int stillRedraws = 0; // times that copy was drawn again
    int partialRects = 0; // rectangles redrawn when only parts of the frame changed (0: drawn whole)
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

    /// Copies the frame (drawn off-screen at the screen's size, so a window that cannot
    /// follow an orientation change still gets whole frames) to the window's surface.
    void PresentToWindow(int windowWidth, int windowHeight);

    /// Whether the first camera's opaque meshes that have stood still (with the camera)
    /// for a few frames are drawn once and copied in while nothing about them changes,
    /// and whether, while the rest stands still too, only the parts of the frame where
    /// something moves (meshes, their shadows, trails, the overlay) are drawn again
    /// (on by default).  The frame looks the same either way.
    void SetStillCopy(bool on);

    /// Where the overlay drawn after this renderer (the UI) puts pixels this frame; given
    /// before Render.  Those parts of the frame are drawn afresh under it.
    void SetOverlayRects(const std::vector<ScreenRect>& rects);

    const RenderStats& stats() const { return stats_; }
    /// The GL version and renderer strings, for the log.
    static std::string Describe();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

/// GL name of a texture's image, uploading it on first use; 0 without a texture or file.
uint32_t TextureName(const std::shared_ptr<Texture>& t);
/// Pixel size of a texture's image (0 x 0 when it has none).
Vec2 TextureSize(const std::shared_ptr<Texture>& t);
/// Reads the frame drawn so far (before PresentToWindow) (width x height pixels) and writes it as PNG.
/// False with `error` when the file cannot be written.
bool SaveScreenshot(const std::string& file, int width, int height, std::string& error);
/// Reads a PNG file as RGBA rows, top row first (tests and tools look at screenshots).
bool ReadPng(const std::string& file, int& width, int& height, std::vector<uint8_t>& rgba);
/// RGBA rows of a rectangle of the current frame, bottom row first (tests, tools).
std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);
/// Average RGB (0..255) of a rectangle of the current frame, origin bottom-left (tests, tools).
Vec3 AverageColor(int x, int y, int w, int h);

} // namespace eng::gl
