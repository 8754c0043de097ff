/*
 * Feeds pointer events into a small world frame by frame and checks which events EventTouch
 * raises, in which order and with what state. The fixture puts a handler on twelve of its lists
 * that appends a short name to one shared log; Frame pushes the input, clears the log, steps the
 * world and returns the names joined by spaces. A test is thus a sequence of frames whose outcome
 * depends on the frames before it, and the durations matter because swipes are judged by speed.
 */
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "match/EventTouch.h"
#include <gtest/gtest.h>

using namespace eng;

class EventTouchTest : public ::testing::Test {
protected:
    std::vector<std::string> seen;
    // Order matters: members are initialised as declared, so the world exists before the input
    // system is added and before share() is called. seen comes before world and so outlives it, as
    // the handlers write into it.
    World world;
    InputSystem* input = world.AddSystem(std::make_unique<InputSystem>());
    EventTouch* touch = EventTouch::share();

    void SetUp() override {
        const std::pair<const char*, EventTouch::EventTouchDelegate*> lists[] = {
            {"touch", &touch->eventTouch}, {"began", &touch->eventTouchBegan}, {"moved", &touch->eventTouchMoved},
            {"still", &touch->eventTouchStationary}, {"ended", &touch->eventTouchEnded}, {"tap", &touch->eventTap},
            {"left", &touch->eventSwipeLeft}, {"right", &touch->eventSwipeRight}, {"up", &touch->eventSwipeUp},
            {"down", &touch->eventSwipeDown}, {"multi", &touch->eventTouchMultiTouchBegan},
            {"multiEnd", &touch->eventTouchMultiTouchEnded}};
        for (auto& [name, list] : lists)
            list->Add(nullptr, [this, n = std::string(name)](EventTouch&) { seen.push_back(n); });
    }
    /// One frame with these pointer events; returns what was raised, in order.
    std::string Frame(std::initializer_list<PointerEvent> events = {}, float dt = 1.0f / 60) {
        for (auto& e : events) input->Push(e);
        seen.clear();
        world.Frame(dt);
        std::string out;
        for (auto& s : seen) out += (out.empty() ? "" : " ") + s;
        return out;
    }
    static PointerEvent Down(float x, float y) { return {PointerAction::Down, {x, y}}; }
    static PointerEvent Move(float x, float y) { return {PointerAction::Move, {x, y}}; }
    static PointerEvent Up(float x, float y) { return {PointerAction::Up, {x, y}}; }
};

TEST_F(EventTouchTest, PressAndReleaseWithoutMovingIsATap) {
    EXPECT_EQ(Frame({Down(100, 100)}), "began touch");
    EXPECT_EQ(touch->_phase, TouchPhase::Began);
    EXPECT_EQ(Frame({Up(100, 100)}), "tap ended touch");
    EXPECT_EQ(touch->_phase, TouchPhase::Ended);
}

TEST_F(EventTouchTest, FastDragThenReleaseSwipesOnTheLastFrameOfMovement) {
    Frame({Down(100, 100)});
    EXPECT_EQ(Frame({Move(100, 200)}), "moved touch");
    EXPECT_FLOAT_EQ(touch->_deltaPos.y, 100);
    EXPECT_NEAR(touch->_deltaTime, 1.0f / 60, 1e-6);
    // The finger lifts where it already was, so this frame has no movement of its own; the swipe
    // comes from the 100 px of the frame before, 6000 px/s.
    EXPECT_EQ(Frame({Up(100, 200)}), "up ended touch");
}

TEST_F(EventTouchTest, RestingAFrameBeforeLiftingGivesNoSwipeAndNoTap) {
    Frame({Down(100, 100)});
    Frame({Move(100, 200)});
    EXPECT_EQ(Frame(), "moved touch"); // compared with the sample before: still "moved"
    EXPECT_FLOAT_EQ(touch->_deltaPos.y, 0);
    EXPECT_EQ(Frame(), "still touch");
    // The finger has rested since the last movement and the delta is zero, so there is no swipe;
    // the tap test differs in lifting straight after the press.
    EXPECT_EQ(Frame({Up(100, 200)}), "ended touch");
}

// Speeds exactly at the threshold: 6.25 px in 0.125 s is 50 px/s.
struct SwipeCase { const char* name; float dx, dy; const char* expect; };
class SwipeRule : public EventTouchTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeRule, JudgesDirectionAndSpeed) {
    const SwipeCase c = GetParam();
    // 0.125 s and the distances are exact in binary, so the threshold cases hit 50 px/s without
    // rounding: 6.25 / 0.125 = 50, 6.5 / 0.125 = 52, 6 / 0.125 = 48.
    Frame({Down(200, 200)}, 0.125f);
    Frame({Move(200 + c.dx, 200 + c.dy)}, 0.125f);
    EXPECT_EQ(Frame({Up(200 + c.dx, 200 + c.dy)}, 0.125f), c.expect) << c.dx << "," << c.dy;
}

INSTANTIATE_TEST_SUITE_P(Cases, SwipeRule, ::testing::Values(
    SwipeCase{"right_at_the_threshold", 6.25f, 0, "right ended touch"}, // horizontal at exactly 50 px/s swipes
    SwipeCase{"left_at_the_threshold", -6.25f, 0, "left ended touch"},
    SwipeCase{"up_at_the_threshold", 0, 6.25f, "ended touch"},          // vertical at exactly 50 px/s does not
    SwipeCase{"up_above_the_threshold", 0, 6.5f, "up ended touch"},
    SwipeCase{"down_above_the_threshold", 0, -6.5f, "down ended touch"},
    SwipeCase{"slow_tie", 5, 5, "ended touch"},                         // a tie is vertical: 40 px/s is too slow
    SwipeCase{"fast_tie_is_vertical", 10, 10, "up ended touch"},        // a tie is vertical, not right
    SwipeCase{"right_too_slow", 6, 0, "ended touch"}),                  // too slow
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(EventTouchTest, SecondFingerSuspendsSingleTouchEventsAndRestartsThePhase) {
    Frame({Down(100, 100)});
    Frame({Move(120, 140)});
    input->SetTouchCount(2);
    EXPECT_EQ(Frame({Move(130, 150)}), "multi");
    EXPECT_EQ(Frame(), "multi");
    input->SetTouchCount(1);
    // Going back to one finger takes a frame of its own: it raises multiEnd without the catch-all,
    // and single-touch events resume on the next frame.
    EXPECT_EQ(Frame(), "multiEnd");
    EXPECT_EQ(touch->_phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch->_currentPos.x, 130);
    EXPECT_FLOAT_EQ(touch->_previousPos.x, 100); // kept
    EXPECT_EQ(Frame(), "moved touch");           // 130 differs from the kept 100
}

TEST_F(EventTouchTest, NoPointerStillRaisesTheCatchAllAsCanceled) {
    EXPECT_EQ(Frame(), "touch");
    EXPECT_EQ(touch->_phase, TouchPhase::Canceled);
    EXPECT_EQ(Frame(), "touch");
}

TEST_F(EventTouchTest, SingletonIsRecreatedAfterItsObjectGoesAndQuitClearsTheLists) {
    EXPECT_EQ(EventTouch::share(), touch);
    EXPECT_EQ(touch->object().name(), "EventTouchSingleTon");
    world.SendAppQuit();
    EXPECT_EQ(touch->eventTouch.Count(), 0u);
    EXPECT_EQ(touch->eventTouchMultiTouchBegan.Count(), 1u); // the two-finger lists stay
    world.Frame(0);
    EventTouch* again = EventTouch::share();
    EXPECT_NE(again, nullptr);
    // One untagged object means that share() has not left two singletons side by side in the
    // world.
    EXPECT_EQ(world.FindWithTag("Untagged").size(), 1u);
}
