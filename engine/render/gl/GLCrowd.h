#pragma once
// The crowd's drawing in the GL back end: one ordinary indexed draw of a crowd's cards (all
// of them baked into one static buffer at load, four points a card, each point carrying its
// card's attributes), moved in the vertex stage.  No instancing: a software rasteriser
// (llvmpipe) runs each instance on its own, and thousands of four-point instances cost it
// far more than the same points in one draw.
#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class CrowdRenderer;
struct DrawCamera;
}

namespace eng::gl {

/// Links a program of the back end's GLSL bodies (defined in GLBackend.cpp); 0 with `error`.
uint32_t LinkProgram(const std::string& defines, const char* vertex, const char* fragment, std::string& error);

class GLCrowd {
public:
    GLCrowd();
    ~GLCrowd();
    /// Draws the crowd's cards seen by `cam` with the texture bound on unit 0 (`textured`:
    /// one is); false when its program cannot be built.
    /// Of its cards `count` from `first` (going round past the last into the first ones).
    bool Draw(const CrowdRenderer& crowd, uint32_t first, uint32_t count, const DrawCamera& cam, const float color[4],
              bool textured);
    void Release();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng::gl
