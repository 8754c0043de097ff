/*
 * Checks when delayed calls, repeating calls and routines run, and that they end with the
 * component or scene that owns them. A call or wait is started, a counted number of frames is run,
 * and a counter or string shows what ran and in which order. Where timing is the point, the frame
 * counts stop just short of the due time and then just past it. The last tests cover scene
 * builders and named operations, which are also tied to their component.
 */
#include "Fixture.h"

using namespace eng;

namespace {
struct Owner : Component {};

// Game seconds until `fn` ran, for a time scale, at 60 frames per second of real time.
struct ScaleCase { float scale; float delay; int framesBefore; int framesAfter; };
} // namespace

class DelayTest : public WorldTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DelayTest, DelayedCallsAndRoutineWaitsFollowTheTimeScale) {
    const ScaleCase c = GetParam();
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    int calls = 0, resumed = 0;
    o->Invoke("x", c.delay, [&] { ++calls; });
    o->StartRoutine([](float d, int& r) -> Routine { co_await WaitSeconds(d); ++r; }(c.delay, resumed));
    Time::SetTimeScale(c.scale);
    Frames(c.framesBefore);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(resumed, 0);
    Frames(c.framesAfter);
    EXPECT_EQ(calls, c.scale > 0 ? 1 : 0);
    EXPECT_EQ(resumed, c.scale > 0 ? 1 : 0);
}

// 59 frames stop at 0.983 of the delay and 61 reach 1.017, so rounding at frame 60 doesn't matter.
// The names come out as scale100, scale10 and scale0, since a test name can't hold a decimal
// point.
INSTANTIATE_TEST_SUITE_P(Scales, DelayTest,
                         ::testing::Values(ScaleCase{1.0f, 1.0f, 59, 2},      // 1 s of game time = 60 frames
                                           ScaleCase{0.1f, 0.1f, 59, 2},      // 0.1 s at a tenth = 60 frames
                                           ScaleCase{0.0f, 0.5f, 600, 600}),  // never at 0
                         [](const auto& i) { return "scale" + std::to_string(int(i.param.scale * 100)); });

TEST_F(WorldTest, RealtimeWaitsIgnoreTheTimeScale) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    int calls = 0, resumed = 0;
    o->InvokeRealtime("x", 0.5f, [&] { ++calls; });
    o->StartRoutine([](int& r) -> Routine { co_await WaitRealSeconds(0.5f); ++r; }(resumed));
    Time::SetTimeScale(0);
    // 31 frames are 0.517 real seconds, just past the wait, while game time stands still.
    Frames(31);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(resumed, 1);
}

TEST_F(WorldTest, CancelInvokeByNameOrAllAndRepeating) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    std::string ran;
    o->Invoke("a", 0.1f, [&] { ran += "a"; });
    o->Invoke("b", 0.1f, [&] { ran += "b"; });
    o->InvokeRepeating("r", 0.1f, 0.1f, [&] { ran += "r"; });
    EXPECT_TRUE(o->IsInvoking("a"));
    o->CancelInvoke("a");
    EXPECT_FALSE(o->IsInvoking("a"));
    EXPECT_TRUE(o->IsInvoking());
    Frames(6);
    Frames(6);
    // After 12 frames (0.2 s) b has run once and r twice, at 0.1 s and 0.2 s.
    EXPECT_EQ(ran, "brr");
    o->CancelInvoke();
    // Would have brought r twice more, at 0.3 s and 0.4 s.
    Frames(12);
    EXPECT_EQ(ran, "brr");
    EXPECT_FALSE(o->IsInvoking());
}

TEST_F(WorldTest, DueCallsRunInDueOrderAndOneAddedWhileRunningWaitsAFrame) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    std::string ran;
    o->Invoke("late", 0.02f, [&] { ran += "2"; });
    o->Invoke("early", 0.01f, [&] {
        ran += "1";
        o->Invoke("now", 0, [&] { ran += "n"; });
    });
    // One long frame makes both calls due together, so the due times and not the order of adding
    // decide.
    Frames(1, 0.05f);
    EXPECT_EQ(ran, "12");
    // The zero delay is due already, but needs another frame to run, even one of no length.
    Frames(1, 0.0f);
    EXPECT_EQ(ran, "12n");
}

TEST_F(WorldTest, RoutineWaitsForNextFrameAndEndOfFrame) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    std::vector<uint64_t> frames;
    o->StartRoutine([](std::vector<uint64_t>& f) -> Routine {
        f.push_back(Time::frameCount()); // runs at once, up to the first wait
        co_await NextFrame();
        f.push_back(Time::frameCount());
        co_await NextFrame();
        f.push_back(Time::frameCount());
        co_await EndOfFrame();
        f.push_back(Time::frameCount());
        // The wait begins in frame 2, and the condition is first true in frame 6.
        co_await WaitUntil([] { return Time::frameCount() >= 6; });
        f.push_back(Time::frameCount());
    }(frames));
    ASSERT_EQ(frames.size(), 1u);
    Frames(8);
    EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 2, 2, 6}));
}

TEST_F(WorldTest, RoutinesEndWithTheirComponentOrObjectActivity) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    int steps = 0;
    auto loop = [](int& s) -> Routine { for (;;) { co_await NextFrame(); ++s; } };
    const RoutineId id = o->StartRoutine(loop(steps));
    Frames(3);
    EXPECT_EQ(steps, 3);
    o->StopRoutine(id);
    Frames(3);
    EXPECT_EQ(steps, 3);
    o->StartRoutine(loop(steps));
    o->object().SetActive(false); // deactivating the object ends its routines
    o->object().SetActive(true);
    Frames(3);
    EXPECT_EQ(steps, 3);
    // A routine that destroys its own object ends with it.
    o->StartRoutine([](Owner* self, int& s) -> Routine {
        co_await NextFrame();
        // Only queued, so the routine still runs on to its next wait; the object goes at the end
        // of this frame and the routine with it.
        Destroy(&self->object());
        co_await NextFrame();
        ++s; // never reached
    }(o, steps));
    Frames(4);
    EXPECT_EQ(steps, 3);
}

// Scene changes: the old scene's objects go with their pending calls and routines; survivors stay.
TEST_F(WorldTest, SceneChangeDropsPendingWorkAndKeepsSurvivors) {
    int oldCalls = 0, oldSteps = 0, keptCalls = 0;
    world.scenes().Register({"A", [&](World& w) {
        Owner* o = w.CreateObject("old")->AddComponent<Owner>();
        o->Invoke("x", 0.5f, [&] { ++oldCalls; });
        o->StartRoutine([](int& s) -> Routine { co_await WaitSeconds(0.5f); ++s; }(oldSteps));
        SceneObject* keep = w.CreateObject("keeper");
        keep->SurviveSceneChanges();
        keep->AddComponent<Owner>()->Invoke("y", 0.5f, [&] { ++keptCalls; });
    }, {}});
    world.scenes().Register({"B", [](World& w) { w.CreateObject("new"); }, {}});
    EXPECT_FALSE(world.LoadScene("nope"));
    world.LoadSceneNow("A");
    // 0.033 s, so the 0.5 s calls are still pending when the scene changes.
    Frames(2);
    ASSERT_TRUE(world.LoadScene("B"));
    EXPECT_EQ(world.activeScene(), "A"); // takes effect at the start of the next frame
    Frames(1);
    EXPECT_EQ(world.activeScene(), "B");
    // A full second, well past the time at which the dropped work would have run.
    Frames(60);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(oldSteps, 0);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_TRUE(world.Find("keeper"));
    EXPECT_TRUE(world.Find("new"));
    EXPECT_FALSE(world.Find("old"));
}

TEST_F(WorldTest, BuilderWiresReferencesBeforeAnyCreationRuns) {
    struct Needy : Component {
        Ref<SceneObject> target;
        bool sawTarget = false;
        // Inside a builder OnCreate is held back until the builder is done, so it sees a target
        // set after AddComponent.
        void OnCreate() override { sawTarget = static_cast<bool>(target); }
    };
    Needy* n = nullptr;
    world.scenes().Register({"S", [&](World& w) {
        n = w.CreateObject("needy")->AddComponent<Needy>();
        n->target = w.CreateObject("target");
    }, {}});
    world.LoadSceneNow("S");
    EXPECT_TRUE(n->sawTarget);
}

TEST_F(WorldTest, OperationsBelongToTheirComponent) {
    Owner* o = world.CreateObject("o")->AddComponent<Owner>();
    int got = -1;
    o->RegisterOperation("Owner.Set", std::function<void(int)>([&](int v) { got = v; }));
    EXPECT_TRUE(world.operations().Call("Owner.Set", OpArg(4)));
    EXPECT_EQ(got, 4);
    Destroy(&o->object());
    Frames(1);
    // The operation went with its owner, so Call finds nothing to run and returns false.
    EXPECT_FALSE(world.operations().Call("Owner.Set", OpArg(5)));
    EXPECT_EQ(got, 4);
}
