/*
 * Moves the marker during a kick by intersecting the ball's line of flight with the plane through
 * _endPoint, whose normal is that object's up direction. The shoot event switches the work on and
 * the finish event switches it off; physics steps outside that span leave the marker where it was.
 */
#include "match/BallTarget.h"
#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"
#include "match/Shoot.h"
#include <algorithm>

using eng::Vec3;

namespace {
// Compared with the squared speed, so the limit is about 0.03 units per second.
constexpr float kMovingSpeed2 = 0.001f; // below: the ball counts as at rest
constexpr float kMarkerMaxX = 5, kMarkerMinY = 0, kMarkerMaxY = 3;
} // namespace

void BallTarget::OnCreate() { share = this; }

void BallTarget::OnStart() {
    if (_ball) _ballRigidBody = _ball->GetComponent<eng::Rigidbody>();
    Shoot::EventShoot.Add(this, &BallTarget::event_shoot);
    GoalDetermine::EventFinishShoot.Add(this, &BallTarget::shootFinish);
}

void BallTarget::OnDestroy() {
    Shoot::EventShoot.Remove(this, &BallTarget::event_shoot);
    GoalDetermine::EventFinishShoot.Remove(this, &BallTarget::shootFinish);
}

void BallTarget::event_shoot() { _isShoot = true; }

void BallTarget::shootFinish(bool, Area) { _isShoot = false; }

void BallTarget::OnPhysicsStep() {
    if (!_isShoot) return;
    if (!FK_ASSERT(_ballRigidBody && _ballTarget, "the match scene gives the ball-target marker the ball (with its rigid body) and the marker"))
        return;
    const Vec3 v = _ballRigidBody->velocity();
    // Also keeps normalize away from a zero-length velocity.
    if (glm::dot(v, v) > kMovingSpeed2) {
        const Vec3 p = _ballRigidBody->position();
        const Vec3 d = glm::normalize(v);
        const Vec3 n = _endPoint->transform().up();
        const Vec3 q = _endPoint->transform().position();
        const float den = glm::dot(d, n);
        // Zero means flight parallel to the plane, with no crossing to find.
        if (den != 0) {
            // Where the line of flight meets the goal plane (behind the ball too).
            const float t = glm::dot(q - p, n) / den;
            // With the plane 20 ahead along its normal and d = (0, 0.6, 0.8), den is 0.8 and t is
            // 25; the point lies 15 above the ball and is clamped to 3.
            Vec3 x = p + glm::normalize(d) * t;
            x.y = std::clamp(x.y, kMarkerMinY, kMarkerMaxY);
            x.x = std::clamp(x.x, -kMarkerMaxX, kMarkerMaxX);
            _ballTarget->transform().SetPosition(x);
        } else {
            const Vec3 b = _ball->transform().position();
            _ballTarget->transform().SetPosition(Vec3(b.x, b.y, q.z));
        }
    } else {
        _ballTarget->transform().SetPosition(Vec3(0));
    }
    _previousPos = _ballRigidBody->position();
    if (_ballTargetPrevious) _ballTargetPrevious->transform().SetPosition(_previousPos);
}
