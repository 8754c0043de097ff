// The match scene during a kick: one headless frame (every component, tweens and
// the physics steps of the frame) beside the bare physics step of the same
// colliders, in the same run.
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "match/Shoot.h"
#include <benchmark/benchmark.h>
#include <memory>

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
        // Wide of the post: every kick is a miss, so the level never ends and time runs on.
        const eng::Vec3 local(9.0f, 5.0f, s->_zVelocity);
        s->_ball->SetVelocity(s->_ballParent->TransformDirection(local));
        Shoot::EventShoot();
    }
};

void BM_MatchFrameDuringKick(benchmark::State& state) {
    MatchScene m;
    const uint64_t stepsBefore = m.world.system<eng::PhysicsSystem>()->steps();
    int64_t frames = 0;
    for (auto _ : state) {
        m.KeepKicking();
        m.world.Frame(kFrame);
        ++frames;
    }
    const double steps = double(m.world.system<eng::PhysicsSystem>()->steps() - stepsBefore);
    state.counters["physicsStepsPerFrame"] = frames ? steps / double(frames) : 0;
    state.SetLabel("2.ShootWall, ball in flight, 1/60 s frames");
}
BENCHMARK(BM_MatchFrameDuringKick)->Unit(benchmark::kMicrosecond);

void BM_BarePhysicsStep(benchmark::State& state) {
    MatchScene m;
    auto* sys = m.world.system<eng::PhysicsSystem>();
    eng::Rigidbody* ball = Shoot::share->_ball.get();
    const int colliders = sys->objectCount();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 100 == 0) { // back to a kick from the spot, so the ball keeps flying and hitting things
            ball->SetPosition({0, 0.16f, -20});
            ball->SetVelocity({1.5f, 5.0f, 24});
        }
        sys->PhysicsStep(0.008f);
        sys->AfterPhysicsStep();
    }
    state.counters["colliders"] = colliders;
    state.SetLabel("the same colliders, one 0.008 s step");
}
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond);

} // namespace
