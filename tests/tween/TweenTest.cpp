// Value and property tweens: timing, easing, loops, paths, stop, callbacks by name.
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Receives callbacks by name and records them.
class Receiver : public Component {
public:
    std::vector<float> values;
    std::vector<std::string> calls;
    // Tweens refer to these handlers by the names given in their arguments, such as "onupdate"
    // with "onValue". Updates take the float form, and start and completion the one without
    // arguments.
    void OnCreate() override {
        Tween::Bind(this, "onValue", std::function<void(float)>([this](float v) { values.push_back(v); }));
        Tween::Bind(this, "done", std::function<void()>([this] { calls.push_back("done"); }));
        Tween::Bind(this, "started", std::function<void()>([this] { calls.push_back("started"); }));
    }
};

class TweenTest : public ::testing::Test {
protected:
    World world;
    SceneObject* obj = nullptr;
    Receiver* rec = nullptr;
    void SetUp() override {
        obj = world.CreateObject("Thing");
        rec = obj->AddComponent<Receiver>();
    }
    void Frames(int n, float dt = 0.1f) { for (int i = 0; i < n; ++i) world.Frame(dt); }
};

TEST(Ease, CurvesMeetTheirEndsAndShape) {
    struct Case { EaseType e; float at25, at50; };
    // Worked from the curve formulas: EaseOutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and
    // EaseInOutCubic is 4 * 0.25^3 = 0.0625. The point at 0.25 is needed because Linear and both
    // in-out curves give 0.5 at the middle.
    const Case cases[] = {
        {EaseType::Linear, 0.25f, 0.5f},
        {EaseType::EaseInQuad, 0.0625f, 0.25f},
        {EaseType::EaseOutQuad, 0.4375f, 0.75f},
        {EaseType::EaseInOutQuad, 0.125f, 0.5f},
        {EaseType::EaseInCubic, 0.015625f, 0.125f},
        {EaseType::EaseOutCubic, 0.578125f, 0.875f},
        {EaseType::EaseInOutCubic, 0.0625f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(Ease(c.e, 0), 0);
        EXPECT_FLOAT_EQ(Ease(c.e, 1), 1);
        EXPECT_NEAR(Ease(c.e, 0.25f), c.at25, 1e-6f);
        EXPECT_NEAR(Ease(c.e, 0.5f), c.at50, 1e-6f);
    }
    EXPECT_EQ(EaseFromName("easeInOutQuad"), EaseType::EaseInOutQuad);
    EXPECT_EQ(EaseFromName("LINEAR"), EaseType::Linear);
    EXPECT_FALSE(EaseFromName("bounce").has_value());
}

TEST_F(TweenTest, ValueTweenCallsUpdateByNameEachFrameAndCompletesOnce) {
    Tween::ValueTo(obj, TweenArgs()("from", 0.5f)("to", 1.0f)("time", 0.5f)("easetype", "linear")
                                     ("onupdate", "onValue")("oncomplete", "done")("onstart", "started"));
    // Five frames of 0.1 s fill the play; the other three show that neither updates nor done come
    // after the end. The first value is 0.6 and not 0.5, since the first update follows a step:
    // 0.5 + 0.5 * 0.1 / 0.5.
    Frames(8);
    ASSERT_EQ(rec->values.size(), 5u);
    EXPECT_NEAR(rec->values[0], 0.6f, 1e-5f);
    EXPECT_NEAR(rec->values[4], 1.0f, 1e-6f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"started", "done"}));
    EXPECT_EQ(Tween::Count(), 0) << "discarded when complete";
}

TEST_F(TweenTest, DelayAndTimeScaleGovernTheClock) {
    Tween::ValueTo(obj, TweenArgs()("from", 0.0f)("to", 1.0f)("time", 1.0f)("delay", 0.5f)("onupdate", "onValue"));
    Frames(4);
    EXPECT_EQ(rec->values.size(), 0u) << "still in its delay";
    Time::SetTimeScale(0);
    Frames(50);
    EXPECT_EQ(rec->values.size(), 0u) << "time scale 0 holds it";
    Time::SetTimeScale(0.5f);
    Frames(3); // 0.15 s more of game time: 0.05 s into the play
    // The clock stood at 0.4 s and gains 0.05 s a frame, so just the last of the three goes past
    // the 0.5 s delay.
    ASSERT_EQ(rec->values.size(), 1u);
    EXPECT_NEAR(rec->values.back(), 0.05f, 1e-4f);
}

TEST_F(TweenTest, IgnoringTheTimeScaleRunsOnRealTime) {
    Time::SetTimeScale(0);
    Tween::ValueTo(obj, TweenArgs()("from", 0.0f)("to", 1.0f)("time", 0.3f)("ignoretimescale", true)
                                     ("oncomplete", "done"));
    Frames(4);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"done"}));
}

TEST_F(TweenTest, PositionTweenReachesItsEndAndStopLeavesItWhereItIs) {
    obj->transform().SetPosition({0, 0, 0});
    TweenId id = Tween::PropertyTo(obj, TweenArgs()("position", Vec3(10, 0, 0))("time", 2.0f)
                                             ("easetype", EaseType::Linear)("oncomplete", "done"));
    EXPECT_TRUE(Tween::IsRunning(id));
    Frames(10);
    EXPECT_NEAR(obj->transform().position().x, 5, 1e-4f);
    Tween::Stop(id);
    Frames(10);
    EXPECT_NEAR(obj->transform().position().x, 5, 1e-4f);
    EXPECT_FALSE(Tween::IsRunning(id));
    EXPECT_TRUE(rec->calls.empty()) << "a stopped tween does not complete";
    Tween::Stop(id); // stopping twice, or a stale id, is harmless
    Tween::Stop(TweenId(12345));

    // This tween starts from x = 5, where the first was stopped. Its single done also shows that
    // the stopped one did not report late.
    Tween::PropertyTo(obj, TweenArgs()("position", Vec3(0, 0, 0))("time", 1.0f)("oncomplete", "done"));
    Frames(12);
    EXPECT_NEAR(obj->transform().position().x, 0, 1e-5f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"done"}));
}

TEST_F(TweenTest, ScaleAndRotationTweensAndARestartedPlay) {
    obj->transform().SetLocalScale({0.6f, 0.6f, 1});
    TweenId id = Tween::PropertyTo(obj, TweenArgs()("localScale", Vec3(0.9f, 0.9f, 1))("time", 1.0f)
                                             ("looptype", LoopType::Restart)("loops", 1));
    Frames(5);
    EXPECT_NEAR(obj->transform().localScale().x, 0.75f, 1e-4f);
    Tween::Restart(id);
    // Restart puts the starting scale back at once, before another frame runs. The ten frames that
    // follow are a whole play, not the half that was left.
    EXPECT_NEAR(obj->transform().localScale().x, 0.6f, 1e-4f);
    Frames(10);
    EXPECT_NEAR(obj->transform().localScale().x, 0.9f, 1e-4f);
    EXPECT_FALSE(Tween::IsRunning(id)) << "one loop: done after one play";

    Tween::PropertyTo(obj, TweenArgs()("rotation", Vec3(0, 90, 0))("time", 1.0f));
    Frames(10);
    // The dot product of two unit vectors is 1 when they point the same way, so this checks the
    // direction without going through angles, which can describe one rotation in several ways.
    EXPECT_NEAR(glm::dot(obj->transform().forward(), Vec3(1, 0, 0)), 1.0f, 1e-4f);
}

TEST_F(TweenTest, LoopsRepeatAndPingPongComesBack) {
    Tween::ValueTo(obj, TweenArgs()("from", 0.0f)("to", 1.0f)("time", 0.5f)("looptype", "pingPong")("loops", 2)
                                     ("onupdate", "onValue")("oncomplete", "done"));
    Frames(12);
    // Each direction counts as one loop: two loops of five frames give ten values, up to 1 at
    // index 4 and back to 0 at index 9, with done called once after both.
    ASSERT_EQ(rec->values.size(), 10u);
    EXPECT_NEAR(rec->values[4], 1.0f, 1e-5f);
    EXPECT_NEAR(rec->values[9], 0.0f, 1e-5f);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"done"}));
}

TEST_F(TweenTest, APathPassesThroughItsPoints) {
    const std::vector<Vec3> path{{0, 1.5f, -60}, {2, 6, -35}, {4, 1, -10}};
    obj->transform().SetPosition(path[0]);
    Tween::PropertyTo(obj, TweenArgs()("path", path)("time", 6.0f)("easetype", EaseType::EaseInOutQuad));
    // Three points divide the progress into two halves, so the second is reached at 0.5.
    Frames(30); // halfway: in-out easing is at 0.5, the middle point
    EXPECT_NEAR(glm::distance(obj->transform().position(), path[1]), 0.0f, 1e-3f);
    // One frame more than the 30 that remain, so rounding in the summed time cannot leave the
    // tween short.
    Frames(31);
    EXPECT_NEAR(glm::distance(obj->transform().position(), path[2]), 0.0f, 1e-4f);
}

TEST_F(TweenTest, ATweenEndsWithItsObjectAndADestroyedReceiverIsNeverCalled) {
    auto* other = world.CreateObject("Other");
    auto* otherRec = other->AddComponent<Receiver>();
    // Updates of a tween on `obj` are sent to `other`.
    Tween::ValueTo(obj, TweenArgs()("from", 0.0f)("to", 1.0f)("time", 1.0f)("onupdate", "onValue")
                                     ("onupdatetarget", other));
    Frames(2);
    EXPECT_EQ(otherRec->values.size(), 2u);
    world.Destroy(other);
    Frames(3); // no call into the destroyed receiver (ASan would see it)
    Tween::ValueTo(obj, TweenArgs()("time", 1.0f));
    // The first tween still counts, so losing the receiver of its updates did not end it; it
    // belongs to obj. Destroying obj then ends both.
    EXPECT_EQ(Tween::Count(obj), 2);
    world.Destroy(obj);
    Frames(1);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, AFunctionAsCompletionRunsAtTheEnd) {
    int runs = 0;
    Tween::ValueTo(obj, TweenArgs()("time", 0.2f)("oncomplete", std::function<void()>([&] { ++runs; })));
    // The lambda holds runs by reference, so the play of two frames must end before the test
    // returns; the five frames see to that.
    Frames(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(TweenTest, ACallbackMayStartTheNextTween) {
    // The goal icon's fade: the completion of the first tween starts the second.
    Tween::Bind(rec, "next", std::function<void()>([this] {
        Tween::ValueTo(obj, TweenArgs()("from", 1.0f)("to", 0.0f)("time", 0.5f)("onupdate", "onValue"));
    }));
    Tween::ValueTo(obj, TweenArgs()("from", 0.5f)("to", 1.0f)("time", 0.5f)("easetype", "easeInCubic")
                                     ("onupdate", "onValue")("oncomplete", "next"));
    // Five frames for each tween and two to spare. On the first frame easeInCubic is at 0.2^3 =
    // 0.008. Exactly ten values means that the second tween, started while the first is
    // completing, gets its own five steps and the first adds none.
    Frames(12);
    ASSERT_EQ(rec->values.size(), 10u);
    EXPECT_NEAR(rec->values[0], 0.5f + 0.5f * 0.008f, 1e-5f);
    EXPECT_NEAR(rec->values[4], 1.0f, 1e-5f);
    EXPECT_NEAR(rec->values[9], 0.0f, 1e-5f);
}

} // namespace
