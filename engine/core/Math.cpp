/*
 * Rotation, interpolation and smoothing helpers. Angles are in degrees at the interface and
 * radians inside, and both Euler conversions use the same y, x, z order so that one undoes the
 * other up to equivalent angles. The functions keep no state; SmoothDamp has its caller hold the
 * velocity between calls.
 */
#include "engine/core/Math.h"
#include <algorithm>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace eng {

Quat EulerDegrees(const Vec3& deg) {
    const Vec3 r = glm::radians(deg);
    // z first, then x, then y: q = qy * qx * qz
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

static float Wrap360(float d) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. Results within 1e-4 of a full
    // turn become 0, so rounding noise around zero does not show as 360.
    float w = std::fmod(d, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f - 1e-4f) w = 0;
    return w;
}

Vec3 ToEulerDegrees(const Quat& q) {
    const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& dir, const Vec3& up) {
    // Too short to give a direction, so the result is the identity rotation.
    if (glm::length(dir) < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = glm::normalize(dir);
    Vec3 u = up;
    // With up almost parallel to the direction the cross product would vanish, so another axis
    // stands in: kForward when looking steeply up or down, otherwise kUp.
    if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = std::abs(f.y) < 0.9f ? kUp : kForward;
    const Vec3 r = glm::normalize(glm::cross(u, f)); // right = up x forward in this frame
    const Vec3 uu = glm::cross(f, r);
    glm::mat3 m(r, uu, f);                           // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Equal ends give 0 instead of a division by zero. Reversed ends work too: from 10 to 0, a value
// of 4 gives 0.6.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float cur, float target, float maxDelta) {
    // Landing on the target exactly prevents overshoot: from 2 to 10 in steps of 3 gives 5, 8, 10.
    if (std::abs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& cur, const Vec3& target, float maxDelta) {
    const Vec3 d = target - cur;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return cur + d / len * maxDelta;
}

float SmoothDamp(float cur, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates e to the power -x without calling exp; at x = 1 it gives about 0.368.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = cur - target;
    const float original = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance acted on, and so the speed: maxSpeed 10 with smoothTime 0.5 allows at
    // most 5.
    change = std::clamp(change, -maxChange, maxChange);
    target = cur - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // True once the result has passed the real target, which is then returned with the velocity at
    // zero.
    if ((original - cur > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0;
    }
    return out;
}

} // namespace eng
