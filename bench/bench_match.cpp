// The match scene during a kick: one headless frame (every component, tweens and
// the physics steps of the frame) beside Bullet's own step of the same world, in
// the same run.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/BulletInternal.h"
#include "engine/physics/Physics.h"
#include "match/Shoot.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

void RegisterShootWallScene(eng::World&);

namespace {

constexpr float kFrame = 1.0f / 60;

struct MatchScene {
    eng::World world;
    MatchScene() {
        world.log().SetMuted(true);
        world.AddSystem(std::make_unique<eng::InputSystem>());
        RegisterShootWallScene(world);
        world.LoadSceneNow("2.ShootWall");
        world.Frame(kFrame);
    }
    // Keeps a kick in flight: a new one whenever the turn has been reset.
    void KeepKicking() {
        Shoot* s = Shoot::share;
        if (s->_isShoot) return;
        s->_isShoot = true;
        // Just wide of the post: the keeper follows the ball across his goal, every kick is a
        // miss, so the level never ends and time runs on.
        const eng::Vec3 local(5.0f, 4.0f, s->_zVelocity);
        s->_ball->SetVelocity(s->_ballParent->TransformDirection(local));
        Shoot::EventShoot();
    }
};

void BM_MatchFrameDuringKick(benchmark::State& state) {
    MatchScene m;
    const uint64_t stepsBefore = m.world.system<eng::PhysicsSystem>()->steps();
    int64_t frames = 0;
    // The world's own profile of each frame, summed phase by phase: where the frame goes.
    eng::FrameProfile sum;
    for (auto _ : state) {
        m.KeepKicking();
        m.world.Frame(kFrame);
        ++frames;
        const eng::FrameProfile& p = m.world.profile();
        sum.physics += p.physics, sum.update += p.update, sum.delayed += p.delayed, sum.tweens += p.tweens;
        sum.animation += p.animation, sum.afterFrame += p.afterFrame, sum.step += p.step, sum.draw += p.draw;
    }
    const double steps = double(m.world.system<eng::PhysicsSystem>()->steps() - stepsBefore);
    state.counters["physicsStepsPerFrame"] = frames ? steps / double(frames) : 0;
    // Mean microseconds per frame of each phase.
    const double perFrameUs = frames ? 1e3 / double(frames) : 0;
    for (const auto& [name, ms] : {std::pair{"us_physics", sum.physics}, {"us_update", sum.update},
                                   {"us_delayed", sum.delayed}, {"us_tweens", sum.tweens},
                                   {"us_animation", sum.animation}, {"us_afterFrame", sum.afterFrame},
                                   {"us_step", sum.step}, {"us_draw", sum.draw}})
        state.counters[name] = ms * perFrameUs;
    state.SetLabel("2.ShootWall, ball in flight, 1/60 s frames");
}
double Lowest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Highest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_MatchFrameDuringKick)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Lowest)->ComputeStatistics("max", Highest);

// Bullet on its own: the same world's stepSimulation, called straight, with none of the
// engine's pose pushing, pulling or contact bookkeeping.  The kinematic keeper and any
// collider the game moves are set from poses recorded during kicks of the frame above
// (one recorded frame per step, so they move at least as often as in the match), as a
// program using Bullet alone would set them.
struct Recorded {
    btCollisionObject* object;
    btDefaultMotionState* motion; // kinematic bodies are moved through their motion state
    std::vector<btTransform> poses;
};

std::vector<Recorded> RecordMovingColliders(MatchScene& m, btDiscreteDynamicsWorld& bw, int frames, int& moving) {
    std::map<btCollisionObject*, btDefaultMotionState*> motions;
    for (eng::Rigidbody* b : m.world.system<eng::PhysicsSystem>()->impl().bodies)
        if (b->isKinematic && b->impl()->motion) motions[b->impl()->body.get()] = b->impl()->motion.get();
    std::vector<Recorded> rec;
    for (int i = 0; i < bw.getNumCollisionObjects(); ++i) {
        btCollisionObject* o = bw.getCollisionObjectArray()[i];
        if (o->getInternalType() == btCollisionObject::CO_RIGID_BODY && !o->isStaticOrKinematicObject()) continue;
        auto it = motions.find(o);
        rec.push_back({o, it == motions.end() ? nullptr : it->second, {}});
    }
    for (int f = 0; f < frames; ++f) {
        m.KeepKicking();
        m.world.Frame(kFrame);
        for (Recorded& r : rec) {
            btTransform t = r.object->getWorldTransform();
            if (r.motion) r.motion->getWorldTransform(t);
            r.poses.push_back(t);
        }
    }
    moving = 0;
    for (Recorded& r : rec) {
        bool moved = false;
        for (const btTransform& t : r.poses) moved = moved || !(t == r.poses.front());
        moving += moved ? 1 : 0;
    }
    return rec;
}

void BM_BulletStepAlone(benchmark::State& state) {
    MatchScene m;
    btDiscreteDynamicsWorld& bw = *m.world.system<eng::PhysicsSystem>()->impl().world;
    int moving = 0;
    const std::vector<Recorded> rec = RecordMovingColliders(m, bw, 600, moving);
    btRigidBody* ball = nullptr;
    for (int i = 0; i < bw.getNumCollisionObjects(); ++i)
        if (auto* b = btRigidBody::upcast(bw.getCollisionObjectArray()[i]); b && !b->isStaticOrKinematicObject()) ball = b;
    if (!ball || rec.empty()) { state.SkipWithError("no ball or colliders in the match world"); return; }
    const size_t poses = rec.front().poses.size();
    size_t n = 0;
    for (auto _ : state) {
        if (n % 100 == 0) { // a kick from the spot every 100 steps, so the ball keeps flying and hitting things
            btTransform t = ball->getWorldTransform();
            t.setOrigin(btVector3(0, 0.16f, -20));
            ball->setWorldTransform(t);
            ball->setLinearVelocity(btVector3(1.5f, 5.0f, 24));
            ball->activate(true);
        }
        const size_t k = n++ % poses;
        for (const Recorded& r : rec) {
            if (r.motion) r.motion->setWorldTransform(r.poses[k]);
            else if (!(r.object->getWorldTransform() == r.poses[k])) {
                r.object->setWorldTransform(r.poses[k]);
                bw.updateSingleAabb(r.object);
            }
        }
        bw.stepSimulation(0.008f, 0, 0.008f);
    }
    state.counters["colliders"] = bw.getNumCollisionObjects();
    state.counters["moving"] = moving;
    state.SetLabel("Bullet's stepSimulation alone on the match world, one 0.008 s step");
}
BENCHMARK(BM_BulletStepAlone)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Lowest)->ComputeStatistics("max", Highest);

} // namespace
