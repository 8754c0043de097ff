/*
 * Checks when a world calls into its components and systems: creation, enabling, start, the phases
 * of a frame, destruction, pause and quit. Recording components and systems append one word per
 * hook to the fixture's trace. A test drives the world by hand and compares the joined words, so a
 * missing, extra or misplaced hook fails it. The trace builds up within a test, which clears it
 * where setup steps should not count. Other tests here check transforms, random ranges and the
 * wiring assert by value.
 */
#include "Fixture.h"
#include "engine/core/Assert.h"
#include "engine/core/FrameSystem.h"

using namespace eng;

namespace {
// Records every lifecycle step it receives.
struct Recorder : Component {
    Recorder(Trace* tr, std::string name) : t(tr), id(std::move(name)) {}
    Trace* t = nullptr;
    std::string id;
    // Joins id and step with a dot and no space, as in "a.frame", because the trace itself
    // separates entries with spaces.
    void Say(const char* s) { (*t)(fmt::format("{}.{}", id, s)); }
    void OnCreate() override { Say("create"); }
    void OnEnable() override { Say("enable"); }
    void OnDisable() override { Say("disable"); }
    void OnStart() override { Say("start"); }
    void OnFrame() override { Say("frame"); }
    void OnAfterFrame() override { Say("after"); }
    void OnPhysicsStep() override { Say("physics"); }
    void OnDestroy() override { Say("destroy"); }
    void OnAppPause(bool p) override { Say(p ? "pause" : "resume"); }
    void OnAppQuit() override { Say("quit"); }
};

// Marks where the system hooks fall among the component hooks; the fixed "sys." prefix keeps them
// apart from any recorder's id.
struct PhaseSystem : FrameSystem {
    Trace* t;
    explicit PhaseSystem(Trace* tr) : t(tr) {}
    void PhysicsStep(float) override { (*t)("sys.physics"); }
    void AfterPhysicsStep() override { (*t)("sys.contacts"); }
    void Input() override { (*t)("sys.input"); }
    void Tweens(float) override { (*t)("sys.tweens"); }
    void Animation(float) override { (*t)("sys.animation"); }
    void Render() override { (*t)("sys.render"); }
};

// Object and recorder share the id, so a trace entry names its object. On an active object
// "create" and "enable" are already recorded when this returns; under an inactive parent nothing
// is.
Recorder* Make(World& w, Trace& t, const std::string& id, SceneObject* parent = nullptr) {
    return w.CreateObject(id, parent)->AddComponent<Recorder>(&t, id);
}
} // namespace

TEST_F(WorldTest, OneFrameRunsEveryStepInOrder) {
    world.AddSystem(std::make_unique<PhaseSystem>(&trace));
    Recorder* a = Make(world, trace, "a");
    // The trace goes in as a parameter, not a capture: the lambda object dies at the end of this
    // statement, while the coroutine resumes later and would read a dead capture.
    a->StartRoutine([](Trace& t) -> Routine { co_await NextFrame(); t("routine.next"); co_await EndOfFrame(); t("routine.end"); }(trace));
    // Even with no delay the call waits for the delayed phase, after the frame hooks.
    a->Invoke("call", 0, [this] { trace("delayed"); });
    // Drops "a.create a.enable", so the comparison covers the frame alone.
    trace.lines.clear();
    world.Frame(0.008f); // exactly one physics step
    EXPECT_EQ(trace.Joined(),
              "a.start a.physics sys.physics sys.contacts sys.input a.frame delayed routine.next sys.tweens "
              "sys.animation a.after sys.render routine.end");
}

TEST_F(WorldTest, CreationEnableAndStartOrder) {
    Recorder* a = Make(world, trace, "a");
    EXPECT_EQ(trace.Joined(), "a.create a.enable");
    // Switching off and on before the first frame repeats disable and enable but not create; start
    // still waits for the frame.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(trace.Joined(), "a.create a.enable a.disable a.enable");
    trace.lines.clear();
    // A frame of zero length runs its hooks but no physics step, so "a.physics" is absent below.
    Frames(1, 0);
    EXPECT_EQ(trace.Joined(), "a.start a.frame a.after");
}

TEST_F(WorldTest, InactiveObjectIsCreatedWhenFirstActivated) {
    SceneObject* parent = world.CreateObject("parent");
    parent->SetActive(false);
    Make(world, trace, "child", parent);
    Frames(2);
    EXPECT_TRUE(trace.lines.empty());
    parent->SetActive(true);
    // No frame runs in between: SetActive itself creates and enables the child.
    EXPECT_EQ(trace.Joined(), "child.create child.enable");
    parent->SetActive(false);
    EXPECT_EQ(trace.lines.back(), "child.disable");
    // Find passes over inactive objects, even by full path.
    EXPECT_FALSE(world.Find("parent/child"));
    EXPECT_TRUE(world.FindIncludingInactive("child"));
}

TEST_F(WorldTest, DisabledComponentHasCreationButNoStartUntilEnabled) {
    SceneObject* o = world.CreateObject("o");
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>(&trace, "r");
    // Disabled before it is ever active, so activation brings create alone.
    r->SetEnabled(false);
    o->SetActive(true);
    Frames(1, 0);
    EXPECT_EQ(trace.Joined(), "r.create");
    r->SetEnabled(true);
    Frames(1, 0);
    EXPECT_EQ(trace.Joined(), "r.create r.enable r.start r.frame r.after");
}

TEST_F(WorldTest, DestroyIsQueuedToTheEndOfTheFrame) {
    Recorder* a = Make(world, trace, "a");
    Make(world, trace, "child", &a->object());
    // Uses up the start step, which would otherwise appear in the trace compared below.
    Frames(1, 0);
    trace.lines.clear();
    Ref<Recorder> ref(a);
    Destroy(&a->object());
    EXPECT_TRUE(ref); // still there for the rest of this frame
    Frames(1, 0);
    EXPECT_FALSE(ref);
    // Both objects get their full last frame. Then every disable comes before the first destroy,
    // parent ahead of child.
    EXPECT_EQ(trace.Joined(), "a.frame child.frame a.after child.after a.disable child.disable a.destroy child.destroy");
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(WorldTest, DelayedDestroyFollowsGameTime) {
    SceneObject* o = world.CreateObject("o");
    Ref<SceneObject> ref(o);
    world.Destroy(o, 0.5f);
    // 29 frames make about 0.483 s and 31 about 0.517 s. Checking on either side of 0.5 s keeps
    // rounding at frame 30 from deciding the result.
    Frames(29);
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, PhysicsStepsFollowScaledTimeAndFrameCap) {
    Recorder* a = Make(world, trace, "a");
    // Counts and clears, so each call covers only the frames since the previous one.
    auto steps = [&] {
        int n = 0;
        for (auto& l : trace.lines) n += l == "a.physics";
        trace.lines.clear();
        return n;
    };
    Frames(1, 0.08f);
    // A physics step is 0.008 s: 0.08 / 0.008 = 10, and the capped frame below gives 0.2 / 0.008 =
    // 25.
    EXPECT_EQ(steps(), 10);
    Frames(1, 1.0f); // capped at 0.2 s
    EXPECT_EQ(steps(), 25);
    Time::SetTimeScale(0.1f);
    // Scaled time is 0.08 * 0.1 = 0.008 s, a single step.
    Frames(1, 0.08f);
    EXPECT_EQ(steps(), 1);
    Time::SetTimeScale(0);
    Frames(10, 0.1f);
    EXPECT_EQ(steps(), 0);
    (void)a;
}

TEST_F(WorldTest, PauseAndQuitReachEveryComponent) {
    Make(world, trace, "a");
    Make(world, trace, "b");
    trace.lines.clear();
    world.SendAppPause(true);
    world.SendAppPause(false);
    world.SendAppQuit();
    // The second quit must add nothing: components hear of it once, while pause is passed on at
    // each call.
    world.SendAppQuit();
    EXPECT_EQ(trace.Joined(), "a.pause b.pause a.resume b.resume a.quit b.quit");
}

TEST_F(WorldTest, ExceptionInAStepIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component { void OnFrame() override { throw std::runtime_error("boom"); } };
    std::vector<std::string> log;
    world.log().SetTap([&](std::string_view l) { log.emplace_back(l); });
    // Muting does not keep lines from the tap, which the checks below rely on.
    world.log().SetMuted(true);
    world.CreateObject("bad")->AddComponent<Thrower>();
    Make(world, trace, "good");
    Frames(1);
    EXPECT_NE(trace.Joined().find("good.frame"), std::string::npos);
    ASSERT_FALSE(log.empty());
    // The line names the hook, the object and the exception's text.
    EXPECT_EQ(log[0], "exception in OnFrame of 'bad': boom");
}

TEST_F(WorldTest, TransformConversionsAndHierarchy) {
    SceneObject* p = world.CreateObject("p");
    SceneObject* c = world.CreateObject("c", p);
    p->transform().SetPosition({1, 2, 3});
    p->transform().SetEulerAngles({0, 90, 0});
    c->transform().SetLocalPosition({0, 0, 1});
    const Vec3 wp = c->transform().position();
    // The parent's 90 degree turn about y takes local +z to world +x, so (0, 0, 1) lands at (1, 2,
    // 3) + (1, 0, 0) = (2, 2, 3).
    EXPECT_NEAR(wp.x, 2, 1e-5); EXPECT_NEAR(wp.y, 2, 1e-5); EXPECT_NEAR(wp.z, 3, 1e-5);
    const Vec3 back = p->transform().InverseTransformPoint(wp);
    EXPECT_NEAR(back.z, 1, 1e-5);
    // A direction is turned but not moved, so the parent's position plays no part.
    const Vec3 f = p->transform().TransformDirection({0, 0, 1});
    EXPECT_NEAR(f.x, 1, 1e-5);
    // Euler angles round-trip in the z, x, y order.
    p->transform().SetEulerAngles({30, 45, 10});
    const Vec3 e = p->transform().eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3); EXPECT_NEAR(e.y, 45, 1e-3); EXPECT_NEAR(e.z, 10, 1e-3);
    // Re-parenting keeps the world pose.
    const Vec3 before = c->transform().position();
    c->transform().SetParent(nullptr);
    EXPECT_NEAR(glm::length(c->transform().position() - before), 0, 1e-5);
    // LookAt turns forward towards the target.
    c->transform().SetPosition({0, 0, 0});
    c->transform().LookAt({0, 0, -5});
    EXPECT_NEAR(c->transform().forward().z, -1, 1e-5);
    c->transform().LookAt({3, 0, 0});
    EXPECT_NEAR(c->transform().forward().x, 1, 1e-5);
    EXPECT_NEAR(c->transform().right().z, -1, 1e-5); // right of +x is -z in this frame
}

TEST_F(WorldTest, RandomRangesAreClosedForFloatsAndExclusiveForInts) {
    Random r(7);
    for (int i = 0; i < 200000; ++i) {
        const float f = r.Range(0.0f, 1.0f);
        // ASSERT rather than EXPECT, so a broken range stops at its first bad draw instead of
        // reporting thousands.
        ASSERT_GE(f, 0.0f); ASSERT_LE(f, 1.0f);
        const int n = r.Range(0, 3);
        ASSERT_GE(n, 0); ASSERT_LT(n, 3);
    }
    // An empty int range returns its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    Random a(42), b(42);
    // Equal seeds must give equal sequences.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST_F(WorldTest, SystemAddedWhileAHookRunsIsSafeAndSortedAfter) {
    struct Late : FrameSystem {
        Trace* t;
        explicit Late(Trace* tr) : t(tr) {}
        // Sorts ahead of Adder, which keeps the default order.
        int order() const override { return -5; }
        void Input() override { (*t)("late.input"); }
    };
    struct Adder : FrameSystem {
        Trace* t;
        World* w;
        Adder(Trace* tr, World* wd) : t(tr), w(wd) {}
        void Input() override {
            (*t)("adder.input");
            // Without this check each frame would add another Late, and the second trace would not
            // match.
            if (!w->system<Late>()) for (int i = 0; i < 1; ++i) w->AddSystem(std::make_unique<Late>(t));
        }
    };
    world.AddSystem(std::make_unique<Adder>(&trace, &world));
    Frames(1, 0);
    EXPECT_EQ(trace.Joined(), "adder.input late.input"); // joins the running hook at its end
    trace.lines.clear();
    Frames(1, 0);
    EXPECT_EQ(trace.Joined(), "late.input adder.input"); // then takes its place by order
}

// A wiring assert is true while its condition holds; when it fails, a debug or test build
// stops there, naming the reason, the condition and the place.
TEST(WiringAssert, HoldsQuietlyAndStopsNamingTheReasonWhenBroken) {
    int* wired = nullptr;
    int target = 0;
    int* present = &target;
    EXPECT_TRUE(FK_ASSERT(present, "the test wires its target"));
    // The threadsafe style runs the test afresh in a child process instead of carrying on from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression, hence the escaped brackets, and any line number matches
    // so that edits above do not break it.
    EXPECT_DEATH(FK_ASSERT(wired, "the test wires its target"),
                 "assert failed: the test wires its target \\[wired\\] at .*LifecycleTest.cpp:[0-9]+");
}
