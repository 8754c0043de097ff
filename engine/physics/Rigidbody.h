#pragma once
// A rigid body: the object moves by the simulation.  Its shape is the set of
// colliders on the same object.  Dynamic bodies write their pose to the object's
// transform after every physics step; kinematic bodies follow the transform
// (game code or animation moves the object, the body is swept along so it pushes
// dynamic bodies it meets).
//
// Moving the object's transform from code also moves a dynamic body (a teleport,
// velocities kept); `SetPosition` does the same explicitly.
//
// Values can be set before the body is enabled; they are applied when it enters
// the physics world.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <memory>

namespace eng {

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // ---- set before enabling (or call Rebuild-style setters below) ----
    float mass = 1.0f;            ///< kilograms
    /// Linear damping: the share of velocity lost per second, 0..1
    /// (v *= (1 - drag)^dt).  Air resistance of the ball.
    float drag = 0.0f;
    float angularDrag = 0.05f;    ///< the same for spin
    bool useGravity = true;       ///< gravity -9.81 m/s^2 along -y
    bool isKinematic = false;     ///< follows its transform; not moved by forces
    /// Continuous collision detection: the body's sweep between two steps is tested,
    /// so a fast small body (the ball) cannot pass through thin colliders.
    bool continuous = false;
    /// Largest spin the body may have, rad/s (0: unlimited).
    float maxAngularVelocity = 0.0f;

    // ---- state (world space) ----
    Vec3 velocity() const;                    ///< m/s
    void SetVelocity(const Vec3& v);          ///< non-finite values are ignored (logged once)
    Vec3 angularVelocity() const;             ///< rad/s
    void SetAngularVelocity(const Vec3& w);   ///< non-finite values are ignored (logged once)
    Vec3 position() const;                    ///< centre of the body, metres
    void SetPosition(const Vec3& p);          ///< teleports body and object
    Quat rotation() const;
    void SetRotation(const Quat& q);
    void AddForce(const Vec3& f);             ///< newtons, applied over the next step
    void AddImpulse(const Vec3& j);           ///< newton-seconds, changes velocity now
    void SetKinematic(bool k);
    void SetUseGravity(bool g);
    void SetDrag(float d);
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics module ----
    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
