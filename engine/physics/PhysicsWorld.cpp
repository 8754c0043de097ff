// The physics world of a scene on Bullet: registration of colliders and bodies,
// the step, contact collection and delivery, ray casts.
//
// Index
//   1. Set-up and teardown of the simulation world
//   2. Registration and (re)building of Bullet objects
//   3. Poses in and out of the simulation
//   4. Contacts: collected after the step, delivered after it
//   5. The frame system's hooks
//   6. Queries (ray casts, gravity)
#include "engine/physics/BulletInternal.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <tuple>

// Two of Bullet's process-wide variables, off each other's cache line.  On every step
// Bullet adds one to a global count of the fast motions it swept (the ball's, in flight)
// and, for every moving body, reads the global switch that turns sleeping off; in the
// shared library the two sit side by side.  With worlds stepping on several threads at
// once (the balancing simulator) each count takes that line to the counting core, and
// every other world's next read of the switch waits for it.  Bullet reaches both through
// its symbol table, so these definitions (same starting values) take the place of the
// shared library's own.  Not where Bullet is linked in statically (the web version):
// there they would be defined twice.
#if defined(FK_BULLET_SHARED)
// Bullet counts in the first int (no header of its declares the count); the other
// fifteen keep the whole line to the count.
alignas(64) int gNumClampedCcdMotions[16] = {};
// The alignment starts a new 64-byte line, and the sixteen 4-byte ints above fill theirs, so the
// two variables cannot share one.
alignas(64) bool gDisableDeactivation = false;
#endif

namespace eng {

namespace {

// A manifold point counts as touching within this gap (metres), or when the solver
// pushed on it this step (speculative contacts of a fast ball have a positive gap).
constexpr float kTouchDistance = 0.005f;
// Beyond this many metres a ray is cut (Bullet's broadphase dislikes huge rays).
constexpr float kMaxRayLength = 1e5f;

// Touching surfaces combine friction and bounciness by their average.
btScalar CombineAverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // Bullet's own rule multiplies the two values: 0.8 against 0.2 would give 0.16, while the
    // average gives 0.5.
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar CombineAverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar CombineAverageRolling(const btCollisionObject* a, const btCollisionObject* b) {
    // One rolling surface is enough to slow a ball: 0.02 against 0 gives 0.01.
    return (a->getRollingFriction() + b->getRollingFriction()) * btScalar(0.5);
}

void InstallCombineRules() {
    // Process-wide Bullet settings; every world uses the same pure functions.
    static std::once_flag once;
    // Worlds may be created on several threads, and these callbacks are globals, so they are
    // written a single time.
    std::call_once(once, [] {
        gCalculateCombinedRestitutionCallback = &CombineAverageRestitution;
        gCalculateCombinedFrictionCallback = &CombineAverageFriction;
        gCalculateCombinedRollingFrictionCallback = &CombineAverageRolling;
    });
}

// Builds a Bullet pose from position and rotation. Bullet poses carry no scale, which is why
// BuildShape works the scale into the sizes. The offset is in the object's space and goes through
// its full transform.
btTransform PoseOf(const Transform& t, const Vec3& localOffset = Vec3(0)) {
    btTransform bt;
    bt.setIdentity();
    bt.setOrigin(ToBt(localOffset == Vec3(0) ? t.position() : t.TransformPoint(localOffset)));
    Quat q = glm::normalize(t.rotation());
    bt.setRotation(ToBt(q));
    return bt;
}

// Searches registered bodies only, so an object whose Rigidbody is disabled counts as having none
// and its colliders become static.
Rigidbody* BodyOn(const std::vector<Rigidbody*>& bodies, const SceneObject& o) {
    for (auto* b : bodies) if (&b->object() == &o) return b;
    return nullptr;
}

} // namespace

// Orders by all six handle fields, first a and then b, which gives std::map a strict order.
// CollectContacts compares the same fields when it decides which collider comes first in a key.
bool PhysicsSystem::Impl::PairKey::operator<(const PairKey& o) const {
    return std::tie(a.world, a.index, a.generation, b.world, b.index, b.generation) <
           std::tie(o.a.world, o.a.index, o.a.generation, o.b.world, o.b.index, o.b.generation);
}

// ---------------------------------------------------------------------------
// 1. Set-up and teardown
// ---------------------------------------------------------------------------

void PhysicsSystem::Impl::CreateWorld() {
    InstallCombineRules();
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (4.4 MB,
    // every byte written when the pools are made, on each scene load).  A match has about a
    // dozen touching pairs; pairs beyond the pools are allocated one by one as before.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 64;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    // The dispatcher keeps a pointer to the configuration, and the world keeps pointers to all
    // four parts. This struct owns them, so they are created in this order and released in reverse
    // by DestroyWorld.
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // The gravity is kept outside the Bullet world, so a value set by the game survives the
    // rebuild after a scene change.
    world->setGravity(ToBt(gravity));
    // Bullet's sweep for fast bodies depends on this switch; the motion threshold and swept radius
    // set in BuildBody have no effect without it.
    world->getDispatchInfo().m_useContinuous = true;
    // Fixed steps come from the frame; the world never interpolates.
    world->setLatencyMotionStateInterpolation(false);
}

void PhysicsSystem::Impl::DestroyWorld() {
    // Objects leave while the world still exists, because it holds plain pointers to them.
    // RemoveBody also saves the velocities, which lets surviving bodies keep their motion in the
    // next world.
    for (auto* b : bodies) RemoveBody(b);
    for (auto* c : colliders) RemoveStatic(c);
    // Dropping the pairs queues no Exit; the next world starts with nothing touching.
    touching.clear();
    pending.clear();
    // The world goes first because it uses the others, and the configuration last because the
    // dispatcher uses it.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) { impl_->CreateWorld(); }

PhysicsSystem::~PhysicsSystem() { Shutdown(); }

// Also run by the destructor. A second call finds empty lists and null pointers and changes
// nothing.
void PhysicsSystem::Shutdown() {
    auto& m = *impl_;
    m.DestroyWorld();
    // Components may outlive the system. With sys cleared their destructors do not call back, and
    // they can register with another system later.
    for (auto* c : m.colliders) { c->impl()->sys = nullptr; c->impl()->needsBuild = true; }
    for (auto* b : m.bodies) { b->impl()->sys = nullptr; b->impl()->needsBuild = true; }
    m.colliders.clear();
    m.bodies.clear();
}

// A ray cast or a gravity change can also be the first caller, so the system may exist before
// there is any collider.
PhysicsSystem& PhysicsSystem::Ensure(World& world) {
    if (auto* s = world.system<PhysicsSystem>()) return *s;
    return *world.AddSystem(std::make_unique<PhysicsSystem>());
}

// Unlike Ensure this creates nothing, so the result is null without a current world or before a
// system was added.
PhysicsSystem* PhysicsSystem::Find() {
    World* w = World::currentOrNull();
    return w ? w->system<PhysicsSystem>() : nullptr;
}

int PhysicsSystem::objectCount() const {
    // Counts bodies and static objects alike. Components registered since the last Flush are not
    // in it yet, and after Shutdown it is 0.
    return impl_->world ? impl_->world->getNumCollisionObjects() : 0;
}

// ---------------------------------------------------------------------------
// 2. Registration and building
// ---------------------------------------------------------------------------

void PhysicsSystem::Impl::Register(Collider* c) {
    auto* ci = c->impl();
    // Registering twice would put the collider in the list twice, so a repeated call ends here.
    if (ci->sys == this) return;
    ci->sys = this;
    ci->needsBuild = true;
    colliders.push_back(c);
    // A body that is already built must take the new collider into its shape.
    if (auto* b = BodyOn(bodies, c->object())) b->impl()->needsBuild = true;
    // The Bullet objects are made later, in Flush. Components of an object can therefore be
    // enabled in any order, and several colliders enabled together cost one build.
    dirty = true;
}

void PhysicsSystem::Impl::Unregister(Collider* c) {
    auto* ci = c->impl();
    if (ci->sys != this) return;
    // RemoveBody unlinks the collider and empties the body's list, so no pointer to this collider
    // is left there. The body comes back at the next Flush with the remaining colliders.
    if (ci->body) {
        Rigidbody* b = ci->body;
        RemoveBody(b);             // its compound refers to this collider's shape
        b->impl()->needsBuild = true;
    }
    RemoveStatic(c);
    ForgetPairsOf(c);
    // The mesh shape reads from the mesh array, so it is released first.
    ci->shape.reset();
    ci->meshArray.reset();
    ci->sys = nullptr;
    ci->needsBuild = true;
    std::erase(colliders, c);
    dirty = true;
}

void PhysicsSystem::Impl::Register(Rigidbody* b) {
    auto* bi = b->impl();
    // As for colliders, a repeated call must not add a second entry.
    if (bi->sys == this) return;
    bi->sys = this;
    bi->needsBuild = true;
    bodies.push_back(b);
    // The object's colliders leave the static set and become the body's shape.
    for (auto* c : colliders)
        if (&c->object() == &b->object()) { RemoveStatic(c); c->impl()->needsBuild = true; }
    dirty = true;
}

void PhysicsSystem::Impl::Unregister(Rigidbody* b) {
    auto* bi = b->impl();
    if (bi->sys != this) return;
    // Removes the body from Bullet and clears the links its colliders hold to it. The colliders
    // stay registered, and the next Flush turns them into static objects.
    RemoveBody(b);
    for (auto* c : colliders)
        if (&c->object() == &b->object()) c->impl()->needsBuild = true;
    bi->sys = nullptr;
    bi->needsBuild = true;
    std::erase(bodies, b);
    dirty = true;
}

// Forgets the pairs without queueing an Exit. If the collider is registered again and touches the
// same partner, the pair is new and gives an Enter.
void PhysicsSystem::Impl::ForgetPairsOf(const Collider* c) {
    const Handle h = c->handle();
    for (auto it = touching.begin(); it != touching.end();)
        it = (it->first.a == h || it->first.b == h) ? touching.erase(it) : std::next(it);
}

// The Bullet object that uses the old shape must be gone before this call, as the shape is freed
// right away; BuildStatic and BuildBody both remove theirs first.
void PhysicsSystem::Impl::BuildShape(Collider* c) {
    auto* ci = c->impl();
    ci->shape.reset();
    ci->meshArray.reset();
    // A mirrored object has a negative scale, which would give negative radii and extents.
    const Vec3 s = glm::abs(c->transform().lossyScale());
    switch (c->kind()) {
    case Collider::Kind::Sphere: {
        auto* sc = static_cast<SphereCollider*>(c);
        // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
        // becomes 1.0. The floor keeps a zero radius or scale from giving an empty shape.
        const float r = std::max(sc->radius * std::max({s.x, s.y, s.z}), 1e-4f);
        ci->shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case Collider::Kind::Box: {
        auto* bc = static_cast<BoxCollider*>(c);
        // Bullet takes half extents: size (2, 1, 0.1) at scale 1 gives (1, 0.5, 0.05).
        const Vec3 half = glm::max(bc->size * s * 0.5f, Vec3(1e-4f));
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        // Bullet keeps the margin inside the box; thin boxes need a thinner one.
        const float minHalf = std::min({half.x, half.y, half.z});
        // setMargin adjusts the inner box, so the outer size stays the same. A smallest half
        // extent of 0.05 gets a margin of 0.025.
        if (minHalf < 0.08f) box->setMargin(minHalf * 0.5f);
        ci->shape = std::move(box);
        break;
    }
    case Collider::Kind::Capsule: {
        auto* cc = static_cast<CapsuleCollider*>(c);
        // The axis is used as an index into the scale below, so it has to lie within 0 to 2.
        const int axis = std::clamp(cc->direction, 0, 2);
        const float along = s[axis];
        // The two axes across the capsule share one radius, so the larger scale of the two
        // applies.
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(cc->radius * across, 1e-4f);
        // Bullet wants the length between the cap centres, not the total height. Height 1.8 with
        // radius 0.3 gives 1.2; a height below two radii gives 0, which leaves a sphere of that
        // radius.
        const float h = std::max(cc->height * along - 2 * r, 0.0f);
        if (axis == 0) ci->shape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (axis == 2) ci->shape = std::make_unique<btCapsuleShapeZ>(r, h);
        else ci->shape = std::make_unique<btCapsuleShape>(r, h);
        break;
    }
    case Collider::Kind::Mesh: {
        auto* mc = static_cast<MeshCollider*>(c);
        // Whole triangles only: 7 indices give 2 triangles and the last index is dropped.
        const size_t tris = mc->indices.size() / 3;
        if (tris == 0 || mc->vertices.empty()) {
            Logf("Physics: mesh collider on '{}' has no triangles; ignored", c->object().name());
            // The shape stays null, and BuildStatic then adds no Bullet object for this collider.
            break;
        }
        ci->meshVertices.clear();
        for (const auto& v : mc->vertices) {
            ci->meshVertices.push_back(v.x * s.x);
            ci->meshVertices.push_back(v.y * s.y);
            ci->meshVertices.push_back(v.z * s.z);
        }
        ci->meshIndices.clear();
        for (size_t i = 0; i < tris * 3; ++i) {
            const uint32_t idx = mc->indices[i];
            // An index past the last vertex is replaced by vertex 0, so Bullet never reads outside
            // the vertex array.
            ci->meshIndices.push_back(idx < mc->vertices.size() ? int(idx) : 0);
        }
        // Bullet does not copy this data; it keeps pointers into both vectors. They must not be
        // refilled while the shape exists, which is why the shape is released at the top.
        ci->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(tris), ci->meshIndices.data(), int(3 * sizeof(int)), int(mc->vertices.size()),
            ci->meshVertices.data(), int(3 * sizeof(btScalar)));
        // The second argument turns on the compressed form of the bounding tree. The tree is built
        // here, so changed vertices need a new shape.
        ci->shape = std::make_unique<btBvhTriangleMeshShape>(ci->meshArray.get(), true);
        break;
    }
    }
}

void PhysicsSystem::Impl::RemoveStatic(Collider* c) {
    auto* ci = c->impl();
    if (ci->staticObject) {
        // Bullet's world holds a plain pointer, so the object is taken out before it is freed.
        // After DestroyWorld there is no world left to take it from.
        if (ci->staticInWorld && world) world->removeRigidBody(ci->staticObject.get());
        ci->staticObject.reset();
    }
    ci->staticInWorld = false;
}

void PhysicsSystem::Impl::BuildStatic(Collider* c) {
    auto* ci = c->impl();
    RemoveStatic(c);
    // The shape is reused when the collider is unchanged. A collider that had no shape last time
    // is tried again.
    if (ci->needsBuild || !ci->shape) BuildShape(c);
    ci->needsBuild = false;
    ci->body = nullptr;
    if (!ci->shape) return;
    // Mass 0 makes the object static in Bullet. It has no motion state, so its pose is set
    // directly here and in PushPoses.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, ci->shape.get());
    info.m_friction = c->material.friction;
    info.m_rollingFriction = c->material.rollingFriction;
    info.m_restitution = c->material.bounciness;
    ci->staticObject = std::make_unique<btRigidBody>(info);
    auto* o = ci->staticObject.get();
    o->setWorldTransform(PoseOf(c->transform(), c->center));
    o->setUserIndex(kOwnerStatic);
    // The user index tells ColliderOf which type to cast this pointer to, so the two must always
    // be set as a pair.
    o->setUserPointer(ci);
    if (c->isTrigger) {
        // The flag lets Bullet find contacts without pushing anything apart.
        o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The mask leaves out Bullet's static group and the trigger group, so a static trigger
        // forms no pairs with static colliders or with other static triggers.
        world->addRigidBody(o, btBroadphaseProxy::SensorTrigger,
                            btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::KinematicFilter);
    } else {
        // Without an explicit mask Bullet puts the object in its static group, whose members are
        // not tested against each other.
        world->addRigidBody(o);
    }
    // PushPoses compares against this matrix and skips the collider until its object moves.
    ci->pose = c->transform().localToWorld();
    ci->staticInWorld = true;
}

void PhysicsSystem::Impl::RemoveBody(Rigidbody* b) {
    auto* bi = b->impl();
    if (bi->body) {
        // Saved so that BuildBody can restore them; a rebuild caused by a changed collider does
        // not stop a moving body.
        bi->velocity = FromBt(bi->body->getLinearVelocity());
        bi->angularVelocity = FromBt(bi->body->getAngularVelocity());
        if (bi->inWorld && world) world->removeRigidBody(bi->body.get());
        // The body refers to the shapes and the motion state below, so it is released before them.
        bi->body.reset();
    }
    bi->compound.reset();
    bi->empty.reset();
    bi->motion.reset();
    bi->inWorld = false;
    // Only links that point to this body are cleared. The colliders keep their own shapes, which
    // BuildBody can use again.
    for (auto* c : bi->colliders) if (c->impl()->body == b) c->impl()->body = nullptr;
    bi->colliders.clear();
}

void PhysicsSystem::Impl::BuildBody(Rigidbody* b) {
    auto* bi = b->impl();
    RemoveBody(b);
    bi->needsBuild = false;

    // The body's shape: its object's colliders (mesh colliders stay static geometry).
    for (auto* c : colliders) {
        // A mesh is left for the second loop in Flush, which gives it a static object of its own
        // that follows this object.
        if (&c->object() != &b->object() || c->kind() == Collider::Kind::Mesh) continue;
        RemoveStatic(c);
        if (c->impl()->needsBuild || !c->impl()->shape) BuildShape(c);
        c->impl()->needsBuild = false;
        if (!c->impl()->shape) continue;
        c->impl()->body = b;
        // The index must equal the position in the list and the order of the children added below,
        // because ColliderOf looks up the list with Bullet's child index.
        c->impl()->childIndex = int(bi->colliders.size());
        bi->colliders.push_back(c);
    }
    btCollisionShape* shape = nullptr;
    // One collider without an offset can serve as the body's shape itself. An offset needs a
    // compound, since a Bullet body has no offset of its own for its shape.
    if (bi->colliders.size() == 1 && bi->colliders[0]->center == Vec3(0)) {
        shape = bi->colliders[0]->impl()->shape.get();
    } else if (!bi->colliders.empty()) {
        bi->compound = std::make_unique<btCompoundShape>();
        const Vec3 s = b->transform().lossyScale();
        for (auto* c : bi->colliders) {
            btTransform local;
            local.setIdentity();
            // The children are placed relative to the body, whose pose has no scale, so the offset
            // is scaled here: center (0, 1, 0) at scale 2 goes to (0, 2, 0).
            local.setOrigin(ToBt(c->center * s));
            bi->compound->addChildShape(local, c->impl()->shape.get());
        }
        shape = bi->compound.get();
    } else {
        // A body without colliders still falls and takes forces, but Bullet needs some shape to
        // create it.
        bi->empty = std::make_unique<btEmptyShape>();
        shape = bi->empty.get();
    }

    const bool kinematic = b->isKinematic;
    // Bullet treats mass 0 as immovable. That is wanted for a kinematic body, while the floor
    // keeps a dynamic one movable.
    const float mass = kinematic ? 0.0f : std::max(b->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    // An empty shape has no inertia to calculate, so it stays zero, and Bullet then gives such a
    // body no spin from torques.
    if (!kinematic && !bi->colliders.empty()) shape->calculateLocalInertia(mass, inertia);
    const btTransform pose = PoseOf(b->transform());
    // Bullet fetches the pose of a kinematic body from its motion state at each step; PushPoses
    // writes it there.
    if (kinematic) bi->motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, bi->motion.get(), shape, inertia);
    info.m_linearDamping = std::clamp(b->drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(b->angularDrag, 0.0f, 1.0f);
    if (!bi->colliders.empty()) {
        // A Bullet body has one set of surface values, so the first collider's material applies to
        // the whole body.
        const auto& mat = bi->colliders[0]->material;
        info.m_friction = mat.friction;
        info.m_rollingFriction = mat.rollingFriction;
        info.m_restitution = mat.bounciness;
    }
    info.m_startWorldTransform = pose;
    bi->body = std::make_unique<btRigidBody>(info);
    auto* body = bi->body.get();
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserIndex(kOwnerBody);
    // This is the body's Impl, in contrast to the collider's Impl stored for static objects.
    body->setUserPointer(bi);
    if (kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet stops reading the motion state of a sleeping kinematic body, so a body that
        // rested for a while would no longer follow its object.
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        // These come from RemoveBody above, or from SetVelocity and SetAngularVelocity calls made
        // before the first build.
        body->setLinearVelocity(ToBt(bi->velocity));
        body->setAngularVelocity(ToBt(bi->angularVelocity));
    }
    bool trigger = !bi->colliders.empty();
    // One solid collider is enough to make the whole body solid. The trigger mark on a contact is
    // decided for each pair in CollectContacts.
    for (auto* c : bi->colliders) trigger = trigger && c->isTrigger;
    if (trigger) body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b->continuous && !bi->colliders.empty()) {
        btVector3 centre;
        btScalar radius = 0;
        // Both sweep values come from the bounding radius. With 0.2 m the threshold is 0.1 m,
        // which a step of 0.008 s exceeds above 12.5 m/s, and the swept sphere has 0.18 m.
        shape->getBoundingSphere(centre, radius);
        // The sweep starts once a step moves the body by more than half its size;
        // a slightly smaller swept sphere keeps grazing touches discrete.
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.9f);
    }
    // Set before the body is added, because addRigidBody gives the world's gravity to a body
    // without this flag. The flag also keeps a later world gravity change away from it.
    if (!b->useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world->addRigidBody(body);
    if (!b->useGravity) body->setGravity(btVector3(0, 0, 0));
    bi->inWorld = true;
    // Taken from the transform, so that the exact comparison in PushPoses finds no move right
    // after a build.
    bi->lastPos = b->transform().position();
    bi->lastRot = b->transform().rotation();
}

// Turns all pending registrations and changes into Bullet objects. Both the step and the ray casts
// call it first, and it returns at once when nothing has changed.
void PhysicsSystem::Impl::Flush() {
    if (!dirty || !world) return;
    dirty = false;
    // Bodies come first: BuildBody takes the colliders of its object, and the loop below then
    // handles those that are left.
    for (auto* b : bodies)
        if (b->impl()->needsBuild || !b->impl()->body) BuildBody(b);
    for (auto* c : colliders) {
        auto* ci = c->impl();
        // Skips colliders that belong to a body. A mesh passes even when its object has one.
        if (c->kind() != Collider::Kind::Mesh && BodyOn(bodies, c->object())) continue;
        // A collider whose shape could not be built is never in the world, so each Flush that
        // finds the dirty flag set tries it again.
        if (ci->needsBuild || !ci->staticInWorld) BuildStatic(c);
    }
}

// Translates a Bullet object back to a component. The child index matters only for a body with
// several colliders.
Collider* PhysicsSystem::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kOwnerStatic) return static_cast<Collider::Impl*>(o->getUserPointer())->self;
    if (o->getUserIndex() == kOwnerBody) {
        auto* bi = static_cast<Rigidbody::Impl*>(o->getUserPointer());
        if (bi->colliders.empty()) return nullptr;
        // An index that names no child, such as -1, falls back to the first collider.
        if (bi->colliders.size() == 1 || childIndex < 0 || childIndex >= int(bi->colliders.size()))
            return bi->colliders[0];
        return bi->colliders[size_t(childIndex)];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// 3. Poses
// ---------------------------------------------------------------------------

void PhysicsSystem::Impl::PushPoses() {
    // Can run more than once between steps, since both the step and the ray casts call it; an
    // object that has not moved again is left alone.
    for (auto* b : bodies) {
        auto* bi = b->impl();
        if (!bi->inWorld) continue;
        auto* body = bi->body.get();
        const Transform& t = b->transform();
        if (b->isKinematic) {
            bi->motion->setWorldTransform(PoseOf(t));
            continue;
        }
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        // An exact comparison works because the last values were read back from the transform, not
        // taken from Bullet. A tolerance would lose small moves.
        if (p != bi->lastPos || q != bi->lastRot) {
            // Moved by code since the last step: teleport, velocities kept.
            const btTransform pose = PoseOf(t);
            body->setWorldTransform(pose);
            // With continuous collision on, Bullet also includes this pose in the bounding box.
            // Leaving it at the old place would stretch the box across the whole jump.
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
            world->updateSingleAabb(body);
            bi->lastPos = p;
            bi->lastRot = q;
        }
        if (bi->force != Vec3(0)) {
            // Bullet keeps the force until the end of its next step, so force handed over by an
            // early ray cast still acts once. Clearing the sum prevents it from being added again.
            body->applyCentralForce(ToBt(bi->force));
            // Bullet does not move a sleeping body, so the force would otherwise have no effect.
            body->activate(true);
            bi->force = Vec3(0);
        }
    }
    for (auto* c : colliders) {
        auto* ci = c->impl();
        if (!ci->staticInWorld) continue;
        const Mat4& m = c->transform().localToWorld();
        // The matrix includes the scale, but only the pose is updated from it; a new scale needs
        // Rebuild to change the shape.
        if (m == ci->pose) continue;
        ci->staticObject->setWorldTransform(PoseOf(c->transform(), c->center));
        // Refreshes the bounding box now, so a ray cast made before the next step finds the
        // collider in its new place.
        world->updateSingleAabb(ci->staticObject.get());
        ci->pose = m;
    }
}

void PhysicsSystem::Impl::PullPoses() {
    for (auto* b : bodies) {
        auto* bi = b->impl();
        // Kinematic bodies are led by their objects, so nothing is written back for them.
        if (!bi->inWorld || b->isKinematic) continue;
        auto* body = bi->body.get();
        // Zero or less means no limit. With a limit of 7 a spin of 50 is multiplied by 0.14, which
        // keeps its axis.
        if (b->maxAngularVelocity > 0) {
            const btVector3 w = body->getAngularVelocity();
            const btScalar len = w.length();
            if (len > b->maxAngularVelocity) body->setAngularVelocity(w * (b->maxAngularVelocity / len));
        }
        // A sleeping body has not moved, so its transform is left untouched.
        if (!body->isActive()) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform& t = b->transform();
        t.SetPosition(FromBt(pose.getOrigin()));
        t.SetRotation(FromBt(pose.getRotation()));
        // The transform may not return exactly what was written. Storing what it reports keeps the
        // next PushPoses from taking the difference for a move by game code.
        bi->lastPos = t.position();
        bi->lastRot = t.rotation();
    }
}

// ---------------------------------------------------------------------------
// 4. Contacts
// ---------------------------------------------------------------------------

void PhysicsSystem::Impl::CollectContacts() {
    // Builds the set of pairs touching now, compares it with the previous step's set to queue
    // Enter, Stay and Exit, and then replaces that set. Nothing is sent from here.
    std::map<PairKey, PairState> now;
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        bool touch = false;
        for (int j = 0; j < np && !touch; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet keeps manifolds for objects that are merely near each other, so at least one
            // point has to pass this test.
            touch = pt.getDistance() <= kTouchDistance || pt.getAppliedImpulse() > 0;
        }
        if (!touch) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        // The first point's index names the collider inside a compound, and all points of this
        // manifold are credited to that pair.
        Collider* ca = ColliderOf(m->getBody0(), first.m_index0);
        Collider* cb = ColliderOf(m->getBody1(), first.m_index1);
        if (!ca || !cb || ca == cb) continue;

        bool swap = false;
        PairKey key{ca->handle(), cb->handle()};
        // Bullet may list the two bodies in either order. Putting the smaller handle first gives a
        // pair the same key in each step; otherwise a lasting contact could look like an Exit
        // followed by an Enter.
        if (std::tie(key.b.world, key.b.index, key.b.generation) <
            std::tie(key.a.world, key.a.index, key.a.generation)) {
            std::swap(key.a, key.b);
            swap = true;
        }
        // Several manifolds can lead to the same pair. The first one fills in the colliders and
        // velocities, and later ones only add points.
        auto [it, fresh] = now.try_emplace(key);
        PairState& st = it->second;
        if (fresh) {
            Collider* A = swap ? cb : ca;
            Collider* B = swap ? ca : cb;
            st.colA = A;
            st.colB = B;
            st.objA = &A->object();
            st.objB = &B->object();
            // One trigger is enough to make the pair a trigger pair, which gets Enter and Exit but
            // no Stay.
            st.trigger = A->isTrigger || B->isTrigger;
            auto vel = [](const btCollisionObject* o) {
                const btRigidBody* rb = btRigidBody::upcast(o);
                return rb ? FromBt(rb->getLinearVelocity()) : Vec3(0);
            };
            // Collected after the step, so these are the velocities the solver left, not those
            // before the impact. The swap keeps each velocity with its own collider.
            st.velA = vel(swap ? m->getBody1() : m->getBody0());
            st.velB = vel(swap ? m->getBody0() : m->getBody1());
        }
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A touching manifold can also hold points that are still apart, which are left out
            // here.
            if (!(pt.getDistance() <= kTouchDistance || pt.getAppliedImpulse() > 0)) continue;
            ContactPoint cp;
            // The two surfaces rarely meet exactly, so the point halfway between them is reported.
            cp.point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from body1 towards body0.
            const Vec3 nOnB = FromBt(pt.m_normalWorldOnB);
            // The stored normal must point from B towards A. When the colliders were swapped,
            // body0 is B, so Bullet's direction is reversed.
            cp.normal = swap ? -nOnB : nOnB;
            cp.separation = pt.getDistance();
            st.pointsOnA.push_back(cp);
        }
    }
    for (auto& [key, st] : now) {
        // A key the previous step did not have is an Enter; one it had is a Stay, unless the pair
        // is a trigger pair.
        auto old = touching.find(key);
        if (old == touching.end()) pending.push_back({Phase::Enter, st});
        else if (!st.trigger) pending.push_back({Phase::Stay, st});
    }
    for (auto& [key, st] : touching)
        if (!now.count(key)) pending.push_back({Phase::Exit, st});
    touching = std::move(now);
}

namespace {

// Sends one event to the components of one object. Handlers may add, remove or destroy components,
// so the list is copied as Refs first and each one is checked just before its call.
void SendTo(const Ref<SceneObject>& self, const Contact& c, PhysicsSystem::Impl::Phase phase, bool trigger) {
    SceneObject* o = self.get();
    // An earlier handler may have destroyed the object.
    if (!o) return;
    std::vector<Ref<Component>> comps;
    comps.reserve(o->components().size());
    for (auto& up : o->components()) comps.emplace_back(up.get());
    for (auto& r : comps) {
        Component* comp = r.get();
        // Checked at the moment of delivery, so a component disabled by an earlier handler gets no
        // call.
        if (!comp || !comp->isActiveAndEnabled()) continue;
        using P = PhysicsSystem::Impl::Phase;
        if (trigger) {
            if (phase == P::Enter) comp->OnTriggerEnter(c);
            else if (phase == P::Exit) comp->OnTriggerExit(c);
        } else {
            if (phase == P::Enter) comp->OnContactEnter(c);
            else if (phase == P::Stay) comp->OnContactStay(c);
            else comp->OnContactExit(c);
        }
    }
}

} // namespace

void PhysicsSystem::Impl::Deliver() {
    if (pending.empty()) return;
    std::vector<Pending> batch;
    // The events move to a local list, so a handler that leads to changes in the pending list does
    // not disturb this loop.
    batch.swap(pending);
    for (auto& p : batch) {
        const PairState& st = p.state;
        Contact forA;
        forA.other = st.objB;
        forA.otherCollider = Ref<Component>(st.colB.get());
        forA.points = st.pointsOnA;
        // Velocity of the receiver relative to the other one: with A at (0, 0, 20) and B at rest,
        // A gets (0, 0, 20) and B gets (0, 0, -20).
        forA.relativeVelocity = st.velA - st.velB;
        forA.isTrigger = st.trigger;
        Contact forB;
        forB.other = st.objA;
        forB.otherCollider = Ref<Component>(st.colA.get());
        forB.points = st.pointsOnA;
        // The stored normals point towards A; they are reversed so that each side gets normals
        // pointing towards itself.
        for (auto& cp : forB.points) cp.normal = -cp.normal;
        forB.relativeVelocity = st.velB - st.velA;
        forB.isTrigger = st.trigger;
        // A is the collider with the smaller handle, so the order of delivery does not depend on
        // Bullet's order.
        SendTo(st.objA, forA, p.phase, st.trigger);
        SendTo(st.objB, forB, p.phase, st.trigger);
    }
}

// ---------------------------------------------------------------------------
// 5. Frame hooks
// ---------------------------------------------------------------------------

void PhysicsSystem::PhysicsStep(float step) {
    auto& m = *impl_;
    if (!m.world) return;
    // Flush must come first, because PushPoses expects each body to be built the way its component
    // is set now.
    m.Flush();
    m.PushPoses();
    // Zero substeps tells Bullet to advance once by exactly this time, with no splitting and no
    // time carried over.
    m.world->stepSimulation(step, 0, step);
    // Poses are written back before contacts are collected, so handlers later see objects where
    // the step left them.
    m.PullPoses();
    m.CollectContacts();
    ++steps_;
}

void PhysicsSystem::AfterPhysicsStep() { impl_->Deliver(); }

void PhysicsSystem::BeforeSceneChange() {
    // Events still waiting belong to the old scene and are dropped.
    impl_->pending.clear();
}

void PhysicsSystem::AfterSceneChange() {
    // A fresh simulation for the new scene; survivors are carried over.
    auto& m = *impl_;
    // The lists of registered components stay filled, and velocities are saved on the way, so
    // survivors are rebuilt with their motion at the next Flush.
    m.DestroyWorld();
    m.CreateWorld();
    for (auto* c : m.colliders) c->impl()->needsBuild = true;
    for (auto* b : m.bodies) b->impl()->needsBuild = true;
    m.dirty = true;
}

// ---------------------------------------------------------------------------
// 6. Queries
// ---------------------------------------------------------------------------

namespace {

// Decides whether a ray may test an object at all. It only borrows the system and is meant to last
// for one cast.
struct RayFilter {
    const PhysicsSystem::Impl* sys;
    uint32_t mask;
    bool Accept(const btCollisionObject* o) const {
        // Leaves out triggers, both static ones and bodies made only of trigger colliders.
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        // Index 0 is enough here: all colliders of a body sit on the same object and so share its
        // layer.
        const Collider* c = sys->ColliderOf(o, 0);
        if (!c) return false;
        // Tests the layer's bit: layer 2 against the default mask finds that bit cleared and is
        // refused. Masking with 31 keeps the shift within the 32 bits.
        return (mask >> (c->layer() & 31)) & 1u;
    }
};

struct ClosestHit : btCollisionWorld::ClosestRayResultCallback {
    RayFilter filter;
    int child = -1;
    ClosestHit(const btVector3& a, const btVector3& b, RayFilter f) : ClosestRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Bullet's own group and mask test still applies; the filter only narrows it.
        return ClosestRayResultCallback::needsCollision(proxy) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet reports a result only when it is nearer than the best one so far, so the last
        // value stored belongs to the final hit. The index is a child for compounds and a triangle
        // for meshes.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct AllHits : btCollisionWorld::AllHitsRayResultCallback {
    RayFilter filter;
    // Runs parallel to the hit arrays of the base class: addSingleResult adds one entry here for
    // each one the base adds.
    btAlignedObjectArray<int> children;
    AllHits(const btVector3& a, const btVector3& b, RayFilter f) : AllHitsRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return AllHitsRayResultCallback::needsCollision(proxy) &&
               filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        children.push_back(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Tells whether a reported index means a child collider. For a mesh it is a triangle number and
// must not be used to look up a collider.
bool IsCompoundBody(const btCollisionObject* o) {
    return o->getUserIndex() == kOwnerBody && o->getCollisionShape()->isCompound();
}

RaycastHit MakeHit(const PhysicsSystem::Impl& sys, const btCollisionObject* o, int child,
                   const btVector3& point, const btVector3& normal, const Vec3& origin) {
    RaycastHit hit;
    Collider* c = sys.ColliderOf(o, IsCompoundBody(o) ? child : 0);
    hit.point = FromBt(point);
    hit.normal = glm::normalize(FromBt(normal));
    // Measured from the ray's own origin, so it is in metres even when the direction was not a
    // unit vector.
    hit.distance = glm::length(hit.point - origin);
    hit.collider = c;
    if (c) {
        hit.object = &c->object();
        hit.rigidbody = c->attachedRigidbody();
    }
    return hit;
}

// Checks the ray and turns it into the two end points Bullet needs. On false the end points are
// not set.
bool RayEnds(const Ray& ray, float maxDistance, btVector3& from, btVector3& to) {
    const float len = glm::length(ray.direction);
    // Written as a negated comparison so that a NaN length is refused together with zero.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(maxDistance) || maxDistance <= 0) return false;
    const Vec3 d = ray.direction / len;
    from = ToBt(ray.origin);
    // The direction's length does not matter: (0, 0, 2) with a distance of 10 ends 10 m away. The
    // default distance of 1e6 is cut to 1e5.
    to = ToBt(ray.origin + d * std::min(maxDistance, kMaxRayLength));
    return true;
}

} // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t mask) {
    World* w = World::currentOrNull();
    if (!w) return false;
    auto& sys = PhysicsSystem::Ensure(*w).impl();
    if (!sys.world) return false;
    btVector3 from, to;
    if (!RayEnds(ray, maxDistance, from, to)) return false;
    // Brings in components and moves that came after the last step, so the ray meets objects where
    // game code has just put them.
    sys.Flush();
    sys.PushPoses();
    ClosestHit cb(from, to, RayFilter{&sys, mask});
    sys.world->rayTest(from, to, cb);
    // The caller's hit is left unchanged when nothing was hit.
    if (!cb.hasHit()) return false;
    hit = MakeHit(sys, cb.m_collisionObject, cb.child, cb.m_hitPointWorld, cb.m_hitNormalWorld, ray.origin);
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t mask) {
    std::vector<RaycastHit> out;
    World* w = World::currentOrNull();
    if (!w) return out;
    auto& sys = PhysicsSystem::Ensure(*w).impl();
    if (!sys.world) return out;
    btVector3 from, to;
    if (!RayEnds(ray, maxDistance, from, to)) return out;
    sys.Flush();
    sys.PushPoses();
    AllHits cb(from, to, RayFilter{&sys, mask});
    sys.world->rayTest(from, to, cb);
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
        out.push_back(MakeHit(sys, cb.m_collisionObjects[i], cb.children[i], cb.m_hitPointWorld[i],
                              cb.m_hitNormalWorld[i], ray.origin));
    // Bullet reports the hits in the order its search finds them, not by distance.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

Vec3 Physics::gravity() {
    auto* s = PhysicsSystem::Find();
    // Without a system this returns the same value a new one starts with, and it does not create
    // one.
    return s ? s->impl().gravity : Vec3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vec3& g) {
    World* w = World::currentOrNull();
    if (!w) return;
    auto& sys = PhysicsSystem::Ensure(*w).impl();
    // Stored as well as passed on, because CreateWorld gives the stored value to each new
    // simulation.
    sys.gravity = g;
    if (sys.world) sys.world->setGravity(ToBt(g));
}

} // namespace eng
