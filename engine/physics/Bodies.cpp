// Colliders and rigid bodies: the component side.  They register with their
// world's physics system while enabled; the system builds the Bullet objects.
#include "engine/physics/BulletInternal.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include <cmath>

namespace eng {

namespace {

// A body never gets a speed above this (m/s); larger values are scaled down to it
// so the simulation stays finite.
constexpr float kMaxLinearSpeed = 1000.0f;
// Limit for the spin in rad/s given to SetAngularVelocity; it is separate from the per-body
// maxAngularVelocity that PullPoses applies after each step.
constexpr float kMaxAngularSpeed = 1000.0f;

// One NaN or infinite component makes the whole vector unfit.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Checks a value headed for the simulation: non-finite ones are refused, huge ones capped.
bool Sanitize(Vec3& v, float cap, Rigidbody::Impl& bi, const SceneObject& o, const char* what) {
    // The warned flag is shared by velocity, spin and position, so a body logs its first refused
    // or capped value and stays quiet afterwards.
    if (!Finite(v)) {
        if (!bi.warned) Logf("Physics: non-finite {} for '{}' ignored", what, o.name());
        bi.warned = true;
        return false;
    }
    const float len = glm::length(v);
    if (len > cap) {
        if (!bi.warned) Logf("Physics: {} of {} for '{}' capped to {}", what, len, o.name(), cap);
        bi.warned = true;
        // Scaling keeps the direction: (3000, 4000, 0) has length 5000, the factor is 1000 / 5000
        // = 0.2, and the result is (600, 800, 0).
        v *= cap / len;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Collider
// ---------------------------------------------------------------------------

Collider::Collider() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Collider::~Collider() {
    // The sys pointer is set only while registered, and Shutdown clears it, so a collider that
    // outlives the system does not call into it here.
    if (impl_->sys) impl_->sys->Unregister(this);
}

// Read from the object on each call, so a changed layer counts for the next ray cast without a
// Rebuild.
int Collider::layer() const { return object().layer(); }

// The link to the body exists only once BuildBody has run; before that the object's component
// answers. A mesh collider takes the second path for good, because BuildBody leaves meshes out.
Rigidbody* Collider::attachedRigidbody() const {
    if (impl_->body) return impl_->body;
    return object().GetComponent<Rigidbody>();
}

// Only marks what is out of date. The old shape stays in the simulation until the next Flush,
// which a physics step or a ray cast runs.
void Collider::Rebuild() {
    if (!impl_->sys) return;
    impl_->needsBuild = true;
    if (impl_->body) impl_->body->impl()->needsBuild = true;
    // Covers a body on this object that has not been built with this collider yet and so is not
    // linked to it.
    for (auto* b : impl_->sys->bodies)
        if (&b->object() == &object()) b->impl()->needsBuild = true;
    impl_->sys->dirty = true;
}

void Collider::OnEnable() { PhysicsSystem::Ensure(world()).impl().Register(this); }

void Collider::OnDisable() {
    if (impl_->sys) impl_->sys->Unregister(this);
}

// ---------------------------------------------------------------------------
// Rigidbody
// ---------------------------------------------------------------------------

Rigidbody::Rigidbody() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Rigidbody::~Rigidbody() {
    if (impl_->sys) impl_->sys->Unregister(this);
}

void Rigidbody::OnEnable() { PhysicsSystem::Ensure(world()).impl().Register(this); }

void Rigidbody::OnDisable() {
    if (impl_->sys) impl_->sys->Unregister(this);
}

// Bullet's value is the current one once the body is built. The stored value serves before that
// and carries the velocity across a rebuild.
Vec3 Rigidbody::velocity() const {
    return impl_->body ? FromBt(impl_->body->getLinearVelocity()) : impl_->velocity;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    Vec3 s = v;
    if (!Sanitize(s, kMaxLinearSpeed, *impl_, object(), "velocity")) return;
    impl_->velocity = s;
    if (impl_->body && !isKinematic) {
        impl_->body->setLinearVelocity(ToBt(s));
        // A zero velocity does not wake the body, so stopping one that is already asleep leaves it
        // asleep.
        if (s != Vec3(0)) impl_->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return impl_->body ? FromBt(impl_->body->getAngularVelocity()) : impl_->angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    Vec3 s = w;
    if (!Sanitize(s, kMaxAngularSpeed, *impl_, object(), "angular velocity")) return;
    impl_->angularVelocity = s;
    if (impl_->body && !isKinematic) {
        impl_->body->setAngularVelocity(ToBt(s));
        if (s != Vec3(0)) impl_->body->activate(true);
    }
}

// A dynamic body answers from the simulation; a kinematic or unbuilt one is led by its object, so
// the transform holds the truth.
Vec3 Rigidbody::position() const {
    return impl_->body && !isKinematic ? FromBt(impl_->body->getWorldTransform().getOrigin())
                                       : transform().position();
}

Quat Rigidbody::rotation() const {
    return impl_->body && !isKinematic ? FromBt(impl_->body->getWorldTransform().getRotation())
                                       : transform().rotation();
}

namespace {
// Moves the Bullet body to the object's pose at once instead of waiting for PushPoses. Kinematic
// bodies are left to PushPoses, and unbuilt ones take the pose in BuildBody.
void Teleport(Rigidbody& rb) {
    auto* bi = rb.impl();
    if (!bi->body || !bi->inWorld || rb.isKinematic) return;
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(ToBt(rb.transform().position()));
    pose.setRotation(ToBt(glm::normalize(rb.transform().rotation())));
    bi->body->setWorldTransform(pose);
    bi->body->setInterpolationWorldTransform(pose);
    bi->body->activate(true);
    if (bi->sys && bi->sys->world) bi->sys->world->updateSingleAabb(bi->body.get());
    // Read back from the transform because PushPoses compares exactly; with these values it sees
    // no further move and does not teleport again.
    bi->lastPos = rb.transform().position();
    bi->lastRot = rb.transform().rotation();
}
} // namespace

void Rigidbody::SetPosition(const Vec3& p) {
    if (!Finite(p)) {
        if (!impl_->warned) Logf("Physics: non-finite position for '{}' ignored", object().name());
        impl_->warned = true;
        return;
    }
    // The transform goes first, since Teleport copies its pose from there.
    transform().SetPosition(p);
    Teleport(*this);
}

void Rigidbody::SetRotation(const Quat& q) {
    transform().SetRotation(q);
    Teleport(*this);
}

void Rigidbody::AddForce(const Vec3& f) {
    if (isKinematic || !Finite(f)) return;
    // Forces add up here until PushPoses hands the sum to Bullet and clears it.
    impl_->force += f;
}

void Rigidbody::AddImpulse(const Vec3& j) {
    if (isKinematic || !Finite(j)) return;
    // Changes the velocity immediately: an impulse of 5 on a mass of 0.5 adds 10 m/s. Going
    // through SetVelocity applies the speed cap, and the mass floor is the one BuildBody uses.
    SetVelocity(velocity() + j / std::max(mass, 1e-4f));
}

void Rigidbody::SetKinematic(bool k) {
    if (isKinematic == k) return;
    // Mass, flags and motion state are fixed when the body is built, so the switch needs a
    // rebuild. PushPoses relies on it: it uses the motion state of a body marked kinematic, and
    // only a body built as kinematic has one.
    isKinematic = k;
    if (impl_->sys) { impl_->needsBuild = true; impl_->sys->dirty = true; }
}

void Rigidbody::SetUseGravity(bool g) {
    if (useGravity == g) return;
    useGravity = g;
    if (impl_->sys) { impl_->needsBuild = true; impl_->sys->dirty = true; }
}

void Rigidbody::SetDrag(float d) {
    drag = d;
    // setDamping takes both values together, so the angular one is passed again unchanged. The
    // field keeps the unclamped number.
    if (impl_->body) impl_->body->setDamping(std::clamp(d, 0.0f, 1.0f), std::clamp(angularDrag, 0.0f, 1.0f));
}

// A body that is not built counts as awake.
bool Rigidbody::IsSleeping() const { return impl_->body && !impl_->body->isActive(); }

void Rigidbody::WakeUp() {
    if (impl_->body) impl_->body->activate(true);
}

} // namespace eng
