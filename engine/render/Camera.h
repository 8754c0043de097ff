#pragma once
// A camera: a view of the scene from its object's pose, looking along the
// object's +z with +y up.  Perspective (vertical field of view) or orthographic.
// Screen points are pixels with the origin at the bottom-left, as the pointer is.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace eng {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;      ///< vertical, degrees (perspective)
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view's height, metres (orthographic)
    float nearClipPlane = 0.3f;     ///< metres
    float farClipPlane = 1000.0f;   ///< metres
    /// Width / height of the view; 0 = the screen's (the usual case).
    float aspectOverride = 0.0f;
    float depth = 0;                ///< drawing order: lower first
    Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};

    /// The aspect in use: the override, else the screen's width / height.
    float aspect() const;
    /// Screen size in pixels the camera maps to (the current screen).
    Vec2 pixelSize() const;

    /// The ray from the camera through a screen point (pixels, bottom-left origin; z ignored).
    /// Perspective: from the camera's position; orthographic: from the near plane, straight ahead.
    Ray ScreenPointToRay(const Vec3& screenPoint) const;
    /// Screen point (pixels) of a world point; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    /// World to view (camera at the origin looking along -z, OpenGL convention).
    Mat4 viewMatrix() const;
    /// View to clip space (OpenGL clip convention, depth -1..1).
    Mat4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace eng
