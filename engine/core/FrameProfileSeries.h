#pragma once
// The frame profiles of a run, kept phase by phase so that a run's end can say where the
// typical frame went: the median of each phase and of each renderer pass, over the frames
// that had it. FRAMESTATS prints it; the benchmarks report the same figures.
#include "engine/core/FrameProfile.h"
#include <string>
#include <vector>

namespace eng {

class FrameProfileSeries {
public:
    /// One row of a profile: a step phase, the draw, or a renderer pass by name.
    struct Median {
        std::string name;
        double ms = 0;    ///< median CPU milliseconds over the frames that had it
        double gpuMs = -1; ///< median GPU milliseconds of a pass, negative when never known
        int frames = 0;   ///< how many frames had it
    };

    /// Keeps one frame's profile (call after the frame's Step and Draw).
    void Add(const FrameProfile& p);
    /// Frames kept so far.
    size_t frames() const { return frames_; }
    /// The step's phases in the frame's order, then "step", "draw", then the passes in the
    /// order they first appeared.
    std::vector<Median> Medians() const;
    /// One line of name=milliseconds pairs (passes as pass.NAME), three decimals.
    std::string Format() const;

private:
    struct Series {
        std::string name;
        std::vector<double> cpu, gpu;
    };
    std::vector<Series> phases_; // fixed order, made on the first Add
    std::vector<Series> passes_;
    size_t frames_ = 0;
};

} // namespace eng
