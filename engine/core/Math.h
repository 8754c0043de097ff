#pragma once
// Math types of the engine.  Coordinates follow the game's own frame: y up,
// +z forward, +x right (a left-handed frame, as the match is laid out).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace eng {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees, applied z, then x, then y.
Quat EulerDegrees(const Vec3& deg);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of EulerDegrees.
Vec3 ToEulerDegrees(const Quat& q);
/// Rotation whose forward (+z) points along `dir`, with `up` as the up hint.
Quat LookRotation(const Vec3& dir, const Vec3& up = kUp);

float Clamp01(float v);
float Lerp(float a, float b, float t);           ///< t clamped to [0, 1]
float InverseLerp(float a, float b, float v);    ///< clamped to [0, 1]
float MoveTowards(float cur, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& cur, const Vec3& target, float maxDelta);
float SmoothDamp(float cur, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
} // namespace eng
