#pragma once
// Easing functions and eased Bezier sampling.  An easing function maps
// (start, distance, elapsedTime, duration) to a value between start and
// start + distance; NewBezier samples a Bezier curve whose every reduction
// step is eased instead of linear.
#include "engine/core/Math.h"
#include <vector>

struct Interpolate {
    /// The easings by number, as scene data names them (EaseInOutCubic is 6).
    enum class EaseType {
        Linear = 0,
        EaseInQuad = 1,
        EaseOutQuad = 2,
        EaseInOutQuad = 3,
        EaseInCubic = 4,
        EaseOutCubic = 5,
        EaseInOutCubic = 6,
        EaseInQuart = 7,
        EaseOutQuart = 8,
        EaseInOutQuart = 9,
        EaseInQuint = 10,
        EaseOutQuint = 11,
        EaseInOutQuint = 12,
        EaseInSine = 13,
        EaseOutSine = 14,
        EaseInOutSine = 15,
        EaseInExpo = 16,
        EaseOutExpo = 17,
        EaseInOutExpo = 18,
        EaseInCirc = 19,
        EaseOutCirc = 20,
        EaseInOutCirc = 21,
    };

    /// (start, distance, elapsedTime, duration) -> value.
    using Function = float (*)(float start, float distance, float elapsedTime, float duration);

    /// The easing function of `type`; Linear for a value outside the enumeration.
    static Function Ease(EaseType type);

    static float Linear(float start, float distance, float elapsedTime, float duration);
    /// u = 2 once elapsedTime passes duration, else elapsedTime / (duration / 2);
    /// the first half accelerates (u^3), the second decelerates ((u-2)^3 + 2).
    static float EaseInOutCubic(float start, float distance, float elapsedTime, float duration);

    /// slices + 2 points of the eased Bezier curve through `points`, for the steps
    /// s = 0 .. slices + 1 over a duration of slices + 1: step 0 is the first control
    /// point, the last step the last one.  Fewer than one control point gives nothing.
    static std::vector<eng::Vec3> NewBezier(Function ease, const std::vector<eng::Vec3>& points, int slices);
    /// One point of that curve at step `s` of `duration`.
    static eng::Vec3 Bezier(Function ease, const std::vector<eng::Vec3>& points, float s, float duration);
};
