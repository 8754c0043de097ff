/*
 * Evaluates a piecewise cubic curve over keys sorted by time. The constructor sorts and AddKey
 * inserts in place, because Evaluate finds its segment by binary search.
 */
#include "engine/animation/Curve.h"
#include <algorithm>

namespace eng::anim {

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so they get flat tangents.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Constant(float v) { return Curve({{0, v, 0, 0}}); }

void Curve::AddKey(CurveKey k) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                               [](float t, const CurveKey& key) { return t < key.time; });
    keys_.insert(it, k);
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The end checks above leave t strictly between the first and last key, so hi is neither begin
    // nor end and hi - 1 exists.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float v, const CurveKey& key) { return v < key.time; });
    const CurveKey& b = *hi;
    const CurveKey& a = *(hi - 1);
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so dt scales them to the segment. EaseInOut from 0 to
    // 1 gives 0.156 a quarter of the way along.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

} // namespace eng::anim
