// A thousand scene loads back and forth with delayed calls, routines and event
// listeners in flight: nothing of a scene runs after it is gone, and nothing piles up.
#include "Fixture.h"
#include "engine/core/Event.h"

using namespace eng;

namespace {
// Keeps a listener, a one-shot call, a repeating call and two routines in flight per instance.
// Each of them ends in Check(), so whichever outlives its scene is counted.
struct Busy : Component {
    static inline thread_local Event<> EventTick;
    static inline thread_local Shared<Busy> share;
    int* afterGone = nullptr;
    std::string scene;
    void OnCreate() override {
        share = this;
        EventTick.Add(this, &Busy::Tick);
        Invoke("late", 0.05f, [this] { Check(); });
        InvokeRepeating("tick", 0.0f, 0.01f, [this] { Check(); });
        StartRoutine([](Busy* self) -> Routine {
            for (;;) { co_await WaitSeconds(0.02f); self->Check(); }
        }(this));
        StartRoutine([](Busy* self) -> Routine { co_await EndOfFrame(); self->Check(); }(this));
    }
    void Tick() { Check(); }
    void Check() {
        // A call counts as late when the active scene's name differs from the one its builder
        // stored.
        if (World::current().activeScene() != scene) ++*afterGone;
    }
};
} // namespace

TEST_F(WorldTest, ThousandSceneLoadsLeaveNothingBehind) {
    int afterGone = 0;
    auto builder = [&](const std::string& name) {
        // The name is copied because this builder runs long after the parameter is gone; afterGone
        // is held by reference and must outlive the loads.
        return [&, name](World& w) {
            for (int i = 0; i < 5; ++i) {
                auto* b = w.CreateObject(name + std::to_string(i))->AddComponent<Busy>();
                b->afterGone = &afterGone;
                b->scene = name;
            }
            w.CreateObject("child", w.Find(name + "0")); // a hierarchy goes too
        };
    };
    world.scenes().Register({"menu", builder("menu"), {}});
    world.scenes().Register({"match", builder("match"), {}});
    world.scenes().Register({"duel", builder("duel"), {}});
    const char* order[] = {"menu", "match", "menu", "duel"};
    world.LoadSceneNow("menu");
    Frames(3);
    const auto baseline = world.stats();
    for (int i = 0; i < 1000; ++i) {
        world.LoadScene(order[i % 4]);
        // A load takes effect at the next frame's start, so at least one frame must run. One frame
        // (0.017 s) leaves the 0.05 s call pending for the next load to drop; four (0.067 s) let
        // it run.
        Frames(1 + i % 4);
        Busy::EventTick.Raise();
    }
    EXPECT_EQ(afterGone, 0);
    const auto end = world.stats();
    EXPECT_EQ(end.objects, baseline.objects);
    EXPECT_EQ(end.components, baseline.components);
    // An upper bound: the last round runs four frames, so its one-shot calls are done, while the
    // three before the baseline end right at their due time.
    EXPECT_LE(end.delayedCalls, baseline.delayedCalls);
    EXPECT_LE(end.routines, baseline.routines);
    EXPECT_EQ(end.handlesInUse, baseline.handlesInUse);
    EXPECT_EQ(Busy::EventTick.Count(), 5u); // only the live scene's listeners
    ASSERT_TRUE(Busy::share);
    EXPECT_EQ(Busy::share->scene, world.activeScene());
    Busy::EventTick.Clear();
}
