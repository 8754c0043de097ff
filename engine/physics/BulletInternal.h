#pragma once
// Private to engine/physics: the Bullet objects behind colliders and bodies.
// Nothing outside this folder includes this header (or Bullet), but the benchmark
// that times Bullet's own step on the game's world.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include <btBulletDynamicsCommon.h>
#include <map>
#include <memory>
#include <vector>

namespace eng {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// What a Bullet collision object's user index says it belongs to.
enum : int { kOwnerStatic = 1, kOwnerBody = 2 };

struct Collider::Impl {
    Collider* self = nullptr;
    PhysicsSystem::Impl* sys = nullptr;        // the system it is registered with, or null
    bool needsBuild = true;
    std::unique_ptr<btCollisionShape> shape;
    // Mesh data kept alive for the triangle shape.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    // A collider that is not part of a body has its own static object.
    std::unique_ptr<btRigidBody> staticObject;
    bool staticInWorld = false;
    Mat4 pose{0};                              // last world matrix given to the static object
    Rigidbody* body = nullptr;                 // the body it is part of
    int childIndex = 0;
};

struct Rigidbody::Impl {
    Rigidbody* self = nullptr;
    PhysicsSystem::Impl* sys = nullptr;
    bool needsBuild = true;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btDefaultMotionState> motion; // kinematic bodies
    bool inWorld = false;
    std::vector<Collider*> colliders;          // in child order
    Vec3 velocity{0}, angularVelocity{0};      // kept while not built
    Vec3 force{0};
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    bool warned = false;
};

struct PhysicsSystem::Impl {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    Vec3 gravity{0, -9.81f, 0};

    std::vector<Collider*> colliders;  // registered (enabled) colliders
    std::vector<Rigidbody*> bodies;    // registered (enabled) bodies
    bool dirty = false;

    // Touching pairs of the last step, keyed by the two colliders' handles.
    struct PairKey {
        Handle a, b;
        bool operator<(const PairKey& o) const;
    };
    struct PairState {
        Ref<Collider> colA, colB;
        Ref<SceneObject> objA, objB;
        std::vector<ContactPoint> pointsOnA; // normals from B towards A
        Vec3 velA{0}, velB{0};
        bool trigger = false;
    };
    std::map<PairKey, PairState> touching;
    enum class Phase { Enter, Stay, Exit };
    struct Pending { Phase phase; PairState state; };
    std::vector<Pending> pending;

    void CreateWorld();
    void DestroyWorld();
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* b);
    void Unregister(Rigidbody* b);
    void Flush();
    void PushPoses();
    void PullPoses();
    void CollectContacts();
    void Deliver();
    void ForgetPairsOf(const Collider* c);

    void BuildShape(Collider* c);
    void BuildBody(Rigidbody* b);
    void BuildStatic(Collider* c);
    void RemoveBody(Rigidbody* b);
    void RemoveStatic(Collider* c);
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
};

} // namespace eng
