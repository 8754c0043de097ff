/*
 * Computes easing curves and uses them to sample Bezier curves. Each easing turns elapsed time
 * into a fraction, bends it and scales the result by distance; Ease picks one by number, and
 * NewBezier calls Bezier once per step with the chosen function. Time past the duration is held at
 * the end, but negative time is not clamped. The duration must be above zero, since an elapsed
 * time of 0 would otherwise divide zero by zero.
 */
#include "match/Interpolate.h"
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// Elapsed time clamped to the duration, as a fraction.
float Frac(float elapsed, float duration) { return elapsed > duration ? 1.0f : elapsed / duration; }
// Elapsed time on the half-duration scale used by the in-out easings (0..2).
float Half(float elapsed, float duration) { return elapsed > duration ? 2.0f : elapsed / (duration * 0.5f); }

float InQuad(float s, float d, float e, float t) { e = Frac(e, t); return d * e * e + s; }
// The product e * (e - 2) runs from 0 to -1, hence the minus sign; halfway it gives 0.75 of the
// distance.
float OutQuad(float s, float d, float e, float t) { e = Frac(e, t); return -d * e * (e - 2) + s; }
// The in-out easings join two halves at e = 1, where both give half the distance, so there is no
// jump. Here a quarter of the time gives 0.125 and three quarters 0.875.
float InOutQuad(float s, float d, float e, float t) {
    e = Half(e, t);
    if (e < 1) return d * 0.5f * e * e + s;
    e -= 1;
    return -d * 0.5f * (e * (e - 2) - 1) + s;
}
float InCubic(float s, float d, float e, float t) { e = Frac(e, t); return d * e * e * e + s; }
// Shifting e to -1..0 mirrors the accelerating curve into a slowing one; halfway, e is -0.5 and
// the result is 0.875 of the distance.
float OutCubic(float s, float d, float e, float t) { e = Frac(e, t) - 1; return d * (e * e * e + 1) + s; }
float InQuart(float s, float d, float e, float t) { e = Frac(e, t); return d * e * e * e * e + s; }
float OutQuart(float s, float d, float e, float t) { e = Frac(e, t) - 1; return -d * (e * e * e * e - 1) + s; }
float InOutQuart(float s, float d, float e, float t) {
    e = Half(e, t);
    if (e < 1) return d * 0.5f * e * e * e * e + s;
    e -= 2;
    // After the shift by 2, e is -1..0. An even power loses that sign, so this half is negated;
    // the odd powers of the cubic and quintic forms keep it and are added instead.
    return -d * 0.5f * (e * e * e * e - 2) + s;
}
float InQuint(float s, float d, float e, float t) { e = Frac(e, t); return d * e * e * e * e * e + s; }
float OutQuint(float s, float d, float e, float t) { e = Frac(e, t) - 1; return d * (e * e * e * e * e + 1) + s; }
float InOutQuint(float s, float d, float e, float t) {
    e = Half(e, t);
    if (e < 1) return d * 0.5f * e * e * e * e * e + s;
    e -= 2;
    return d * 0.5f * (e * e * e * e * e + 2) + s;
}
float InSine(float s, float d, float e, float t) { return -d * std::cos(Frac(e, t) * (kPi / 2)) + d + s; }
float OutSine(float s, float d, float e, float t) { return d * std::sin(Frac(e, t) * (kPi / 2)) + s; }
// The cosine over a full half turn already slows at both ends, so this in-out form needs no second
// branch.
float InOutSine(float s, float d, float e, float t) { return -d * 0.5f * (std::cos(kPi * Frac(e, t)) - 1) + s; }
// A power of two never reaches 0: at time 0 this is 2^-10, about 0.001 of the distance, above
// start. OutExpo stops short of the end by the same amount.
float InExpo(float s, float d, float e, float t) { return d * std::pow(2.0f, 10 * (Frac(e, t) - 1)) + s; }
float OutExpo(float s, float d, float e, float t) { return d * (-std::pow(2.0f, -10 * Frac(e, t)) + 1) + s; }
float InOutExpo(float s, float d, float e, float t) {
    e = Half(e, t);
    if (e < 1) return d * 0.5f * std::pow(2.0f, 10 * (e - 1)) + s;
    e -= 1;
    return d * 0.5f * (-std::pow(2.0f, -10 * e) + 2) + s;
}
// The clamp in Frac keeps e at 1 or below, so the root never gets a negative argument from late
// times. At e = 0.6 the result is 0.2 of the distance.
float InCirc(float s, float d, float e, float t) { e = Frac(e, t); return -d * (std::sqrt(1 - e * e) - 1) + s; }
float OutCirc(float s, float d, float e, float t) { e = Frac(e, t) - 1; return d * std::sqrt(1 - e * e) + s; }
float InOutCirc(float s, float d, float e, float t) {
    e = Half(e, t);
    if (e < 1) return -d * 0.5f * (std::sqrt(1 - e * e) - 1) + s;
    e -= 2;
    return d * 0.5f * (std::sqrt(1 - e * e) + 1) + s;
}

} // namespace

float Interpolate::Linear(float start, float distance, float elapsedTime, float duration) {
    return distance * Frac(elapsedTime, duration) + start;
}

// Example: a quarter of the duration gives u = 0.5 and 0.0625 of the distance; three quarters
// gives u = -0.5 after the shift and 0.9375.
float Interpolate::EaseInOutCubic(float start, float distance, float elapsedTime, float duration) {
    float u = elapsedTime > duration ? 2.0f : elapsedTime / (duration * 0.5f);
    if (u < 1) return start + distance * 0.5f * u * u * u;
    u -= 2;
    return start + distance * 0.5f * (u * u * u + 2);
}

Interpolate::Function Interpolate::Ease(EaseType type) {
    // There is no default case, so a compiler that checks enum switches can report a missing
    // easing; numbers cast from outside the range fall through to Linear.
    switch (type) {
    case EaseType::Linear: return &Linear;
    case EaseType::EaseInQuad: return &InQuad;
    case EaseType::EaseOutQuad: return &OutQuad;
    case EaseType::EaseInOutQuad: return &InOutQuad;
    case EaseType::EaseInCubic: return &InCubic;
    case EaseType::EaseOutCubic: return &OutCubic;
    case EaseType::EaseInOutCubic: return &EaseInOutCubic;
    case EaseType::EaseInQuart: return &InQuart;
    case EaseType::EaseOutQuart: return &OutQuart;
    case EaseType::EaseInOutQuart: return &InOutQuart;
    case EaseType::EaseInQuint: return &InQuint;
    case EaseType::EaseOutQuint: return &OutQuint;
    case EaseType::EaseInOutQuint: return &InOutQuint;
    case EaseType::EaseInSine: return &InSine;
    case EaseType::EaseOutSine: return &OutSine;
    case EaseType::EaseInOutSine: return &InOutSine;
    case EaseType::EaseInExpo: return &InExpo;
    case EaseType::EaseOutExpo: return &OutExpo;
    case EaseType::EaseInOutExpo: return &InOutExpo;
    case EaseType::EaseInCirc: return &InCirc;
    case EaseType::EaseOutCirc: return &OutCirc;
    case EaseType::EaseInOutCirc: return &InOutCirc;
    }
    return &Linear;
}

// Repeatedly replaces neighbouring points by a point between them until one is left. Example for
// one coordinate with points 0, 10, 0 at half time: Linear gives 5, 5 and then 5; EaseInQuad, with
// fraction 0.25, gives 2.5, 7.5 and then 3.75.
eng::Vec3 Interpolate::Bezier(Function ease, const std::vector<eng::Vec3>& points, float s, float duration) {
    // Needed before the loop, because size() - 1 on an empty list would wrap to a huge unsigned
    // number. A single point skips the loop and is returned as it is.
    if (points.empty()) return eng::Vec3(0);
    std::vector<eng::Vec3> p = points; // each point is computed afresh from the control points
    for (size_t j = p.size() - 1; j > 0; --j) {
        // Works in place: i rises, so p[i + 1] still holds the previous pass's value when p[i] is
        // overwritten.
        for (size_t i = 0; i < j; ++i) {
            for (int c = 0; c < 3; ++c) p[i][c] = ease(p[i][c], p[i + 1][c] - p[i][c], s, duration);
        }
    }
    return p[0];
}

std::vector<eng::Vec3> Interpolate::NewBezier(Function ease, const std::vector<eng::Vec3>& points, int slices) {
    std::vector<eng::Vec3> out;
    // A slices value of -1 would make the duration 0, so negative counts are refused here.
    if (points.empty() || slices < 0) return out;
    const float duration = float(slices + 1);
    out.reserve(size_t(slices) + 2);
    // Both ends are included: 3 slices give 5 points at 0, 0.25, 0.5, 0.75 and 1 of the duration,
    // and 0 slices give just the two ends.
    for (int s = 0; s <= slices + 1; ++s) out.push_back(Bezier(ease, points, float(s), duration));
    return out;
}
