#pragma once
// Where one frame's time went, in milliseconds of the steady clock on the thread that ran it.
// The world fills the step's phases; the renderer adds its passes by name. FRAMESTATS prints
// it and the benchmarks read it, so "where the frame goes" comes from the program itself.
#include <array>
#include <cstring>

namespace eng {

struct FrameProfile {
    // World::Step, in the frame's order.
    double sceneChange = 0, firstActivation = 0, physics = 0, input = 0, update = 0,
           delayed = 0, tweens = 0, animation = 0, afterFrame = 0;
    double step = 0; // the whole of Step
    double draw = 0; // the whole of Draw (the renderer's passes and what follows them)

    // One of the renderer's passes: CPU time on the thread that ran it and, where the driver
    // has timer queries, the GPU's time for it (negative when not known).
    struct Pass {
        const char* name = "";
        double cpuMs = 0, gpuMs = -1;
        int draws = 0;
    };
    static constexpr int kMaxPasses = 16;
    std::array<Pass, kMaxPasses> passes{};
    int passCount = 0;

    /// Adds to the pass of that name (made on first use; names past the last slot are dropped).
    void AddPass(const char* name, double cpuMs, double gpuMs = -1, int draws = 0) {
        for (int i = 0; i < passCount; ++i)
            if (std::strcmp(passes[i].name, name) == 0) {
                passes[i].cpuMs += cpuMs;
                if (gpuMs >= 0) passes[i].gpuMs = (passes[i].gpuMs < 0 ? 0 : passes[i].gpuMs) + gpuMs;
                passes[i].draws += draws;
                return;
            }
        if (passCount == kMaxPasses) return;
        passes[passCount++] = Pass{name, cpuMs, gpuMs, draws};
    }
    /// Forgets the last frame's figures (the world calls it at the start of each Step).
    void Clear() { *this = FrameProfile{}; }
};

} // namespace eng
