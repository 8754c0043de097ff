#pragma once
// The crowd's drawing in the GL back end: one instanced draw of a crowd's cards (a unit
// quad, four points, once per card), moved in the vertex stage.  Instancing
// (glVertexAttribDivisor, glDrawArraysInstanced) is core in GL 3.3 and GLES 3.0.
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
