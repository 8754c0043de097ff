#pragma once
// A float curve over time: keys with tangents, evaluated by cubic Hermite
// interpolation.  Outside its first and last key it holds the end values.
// Scene data (hit weights, slide progress) is written as curves.
#include <vector>

namespace eng::anim {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< slope arriving at the key
    float outTangent = 0;  ///< slope leaving the key
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys);

    /// Straight line from (t0, v0) to (t1, v1).
    static Curve Linear(float t0, float v0, float t1, float v1);
    /// S-shaped from (t0, v0) to (t1, v1), flat at both ends.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    /// The same value at every time.
    static Curve Constant(float v);

    /// Value at `t`; 0 for a curve without keys.
    float Evaluate(float t) const;
    float operator()(float t) const { return Evaluate(t); }

    void AddKey(CurveKey k);   ///< keeps the keys ordered by time
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

private:
    std::vector<CurveKey> keys_;
};

} // namespace eng::anim
