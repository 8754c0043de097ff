#pragma once
// Colliders: the shapes the physics world knows.  A collider on an object that
// carries a Rigidbody is part of that body (several colliders on one object make
// one compound body).  A collider on an object without a Rigidbody is static in
// the simulation but follows its object: when game code or animation moves the
// object, the collider is moved to match before the next physics step (the
// keeper's hands, the wall's figures).
//
// The object's tag (SceneObject::tag) is the collider's tag; contact callbacks
// and ray-cast hits report the object so the game can read it.
//
// Sizes are metres in the object's own space; the object's world scale at the
// moment the collider is enabled is applied to them.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Rigidbody;

/// Surface properties of a collider.  Two touching colliders combine their
/// values by averaging them (friction and bounciness alike).
struct PhysicsMaterial {
    float friction = 0.6f;        ///< Coulomb friction, 0 = ice
    float rollingFriction = 0.0f; ///< resists rolling (spheres), metres of lever arm
    float bounciness = 0.0f;      ///< restitution, 0 = no bounce, 1 = elastic
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;       ///< reports OnTriggerEnter/Exit and never pushes
    PhysicsMaterial material;     ///< set before the collider is first enabled
    Vec3 center{0};               ///< offset of the shape in the object's space, metres
    /// Collision layer (0..31) for ray-cast masks; defaults to the object's layer.
    int layer() const;

    /// The rigid body this collider is part of, or null (static collider).
    Rigidbody* attachedRigidbody() const;
    /// Re-reads size, center, material and scale (call after changing them while enabled).
    void Rebuild();

    void OnEnable() override;
    void OnDisable() override;

    // ---- used by the physics module ----
    struct Impl;
    Impl* impl() const { return impl_.get(); }
    /// The shape's kind, for the module's shape factory.
    enum class Kind { Sphere, Box, Capsule, Mesh };
    virtual Kind kind() const = 0;

protected:
    Collider();

private:
    std::unique_ptr<Impl> impl_;
};

/// A ball of `radius` metres (scaled by the largest axis of the object's scale).
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    Kind kind() const override { return Kind::Sphere; }
};

/// A box of full edge lengths `size` metres.
class BoxCollider final : public Collider {
public:
    Vec3 size{1};
    Kind kind() const override { return Kind::Box; }
};

/// A capsule of `radius` and total `height` (end cap to end cap) along an axis of
/// the object: 0 = x, 1 = y (default, a standing player), 2 = z.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    Kind kind() const override { return Kind::Capsule; }
};

/// A triangle mesh in the object's space (the net).  Static or kinematic use only:
/// a mesh collider on a dynamic rigid body is treated as static geometry of that body
/// and is not supported for moving bodies.
class MeshCollider final : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices; ///< three per triangle
    Kind kind() const override { return Kind::Mesh; }
};

} // namespace eng
