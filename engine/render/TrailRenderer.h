#pragma once
// A trail behind a moving object: after each frame it records the object's
// position (when it moved more than `minVertexDistance`) and drops points older
// than `time` seconds of game time.  `time` 0 hides the trail and drops every point.
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include <deque>
#include <memory>

namespace eng {

class TrailRenderer : public Component {
public:
    struct Point {
        Vec3 position;
        double born; ///< game time the point was recorded
    };

    float time = 1.0f;               ///< lifetime of a point, seconds
    float startWidth = 0.2f;         ///< metres, at the newest point
    float endWidth = 0.0f;           ///< metres, at the oldest point
    float minVertexDistance = 0.05f; ///< metres between recorded points
    std::shared_ptr<Material> sharedMaterial;

    /// Sets the lifetime; 0 clears the trail at once.
    void SetTime(float seconds);
    void Clear() { points_.clear(); }
    const std::deque<Point>& points() const { return points_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

private:
    std::deque<Point> points_;
};

} // namespace eng
