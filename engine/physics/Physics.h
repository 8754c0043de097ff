#pragma once
// The physics world of a scene (Bullet inside; nothing outside engine/physics
// includes it) and the queries game code makes of it.
//
// Each physics step of the frame (0.008 s of game time by default) runs, in order:
//   1. the components' OnPhysicsStep (the World does this),
//   2. PhysicsSystem::PhysicsStep: kinematic bodies and static colliders take their
//      objects' poses, one simulation step, dynamic bodies write their poses back,
//      touching pairs are collected,
//   3. PhysicsSystem::AfterPhysicsStep: the collected contacts are delivered
//      (OnContactEnter/Stay/Exit, OnTriggerEnter/Exit) to every enabled component
//      of both objects.  Delivery happens outside the simulation, so a handler may
//      move, enable, disable or destroy anything.
//
// One simulation world exists per scene: it is rebuilt after every scene change;
// colliders of objects that survive the change are carried into the new one.
#include "engine/core/Contact.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class World;
class Collider;
class Rigidbody;
class SceneObject;

/// A half-line: origin and unit direction.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// What a ray cast hit.
struct RaycastHit {
    Vec3 point{0};            ///< world, metres
    Vec3 normal{0};           ///< surface normal at the hit, unit
    float distance = 0;       ///< from the ray's origin, metres
    Ref<Collider> collider;   ///< the collider hit
    Ref<SceneObject> object;  ///< its object (read its tag)
    Ref<Rigidbody> rigidbody; ///< the body it belongs to, or null
};

/// Layer mask of every layer but "ignore ray cast" (layer 2), as ray casts use by default.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

/// Queries of the current world's physics.
struct Physics {
    /// Nearest hit of `ray` within `maxDistance` on colliders of the layers in `mask`
    /// (triggers excluded).  False when nothing is hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e6f,
                        uint32_t mask = kDefaultRaycastLayers);
    /// Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = 1e6f,
                                              uint32_t mask = kDefaultRaycastLayers);
    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
};

/// The frame system that owns the simulation.  Installed on a world by Ensure (the
/// first collider or body that is enabled calls it), so nothing else has to.
class PhysicsSystem final : public FrameSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    /// The world's physics system, created and added on first use.
    static PhysicsSystem& Ensure(World& world);
    /// The current world's, or null when none was installed yet.
    static PhysicsSystem* Find();

    int order() const override { return 0; }
    void PhysicsStep(float step) override;
    void AfterPhysicsStep() override;
    void BeforeSceneChange() override;
    void AfterSceneChange() override;
    void Shutdown() override;

    /// Steps done since the system was created.
    uint64_t steps() const { return steps_; }
    /// Number of collision objects in the simulation now.
    int objectCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    uint64_t steps_ = 0;
};

} // namespace eng
