#pragma once
// The GL back end: executes a DrawList (and the UI's OverlayList) and nothing else.  Every
// change of GL state goes through the state cache (GLState), so nothing is read back from
// GL on the frame path.  Keeps to the common subset of OpenGL 3.3 core and GLES 3.0.
#include "engine/core/FrameProfile.h"
#include "engine/render/DrawList.h"
#include "engine/render/OverlayList.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::gl {

struct BackendStats {
    int drawCalls = 0;
    int transparent = 0;
    std::array<int, size_t(Pass::Count)> passDraws{};
    std::array<double, size_t(Pass::Count)> passMs{};
    /// GPU ms per pass, from timer queries of a frame two frames back (-1: not known).
    std::array<double, size_t(Pass::Count)> passGpuMs{};
    /// Bytes of skinned bodies that went to GL: their bone palettes, and their rest vertices
    /// when the meshes of a skinned draw changed.
    int64_t skinUploadBytes = 0;
};

class GLBackend {
public:
    GLBackend();
    ~GLBackend();
    /// Builds the lit program, the UI's and the buffers; needs a current GL context.
    bool Init(std::string& error);
    void Shutdown();
    /// Draws the list into the frame buffer bound now (W x H, its viewport set).
    void Execute(const DrawList& list, BackendStats& stats);
    /// Draws the UI over the frame, only within `parts` when given (x, y, w, h; origin
    /// bottom-left).  Returns the draws made.
    int DrawOverlay(const OverlayList& list, int W, int H, const std::vector<std::array<int, 4>>& parts);
    /// Times each pass on the GPU with timer queries, where GL has them (desktop GL 3.3).
    /// Reading their results back is a GL read: for the frame statistics only, off by default.
    void SetGpuTiming(bool on);
    /// Gives back the buffers of meshes whose data is gone.
    void Sweep(MeshInfoCache& meshes);
    bool ready() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng::gl
