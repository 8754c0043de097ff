// A part of the match that a scene builder left unwired stops a debug or test build at
// its first use, naming what was miswired, instead of quietly doing nothing.
#include "engine/tween/Tween.h"
#include "match/BallTarget.h"
#include "match/GoalDetermine.h"
#include "match/Shoot.h"
#include "tests/support/TestWorld.h"
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Miswired {
    const char* name;
    std::function<void(support::TestWorld&)> use; ///< builds the part without what it needs and uses it
    const char* says;
};

class MatchWiring : public ::testing::TestWithParam<Miswired> {};

TEST_P(MatchWiring, StopsNamingWhatWasMiswired) {
#if !defined(FK_ASSERTS_ABORT)
    GTEST_SKIP() << "a release build logs a failed wiring assert and goes on";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            support::TestWorld tw;
            GetParam().use(tw);
        },
        std::string("assert failed: ") + GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, MatchWiring,
    ::testing::Values(
        // A goal check with no kick in the scene, so no ball to watch.
        Miswired{"goal_detection_without_a_ball",
                 [](support::TestWorld& tw) {
                     tw.world().CreateObject("GoalDetermine")->AddComponent<GoalDetermine>();
                     tw.Frames(1);
                     Shoot::EventShoot.Raise();
                     tw.Frames(1);
                 },
                 "goal detection watches the kick's ball"},
        // The marker made without the ball it follows.
        Miswired{"ball_target_without_the_ball",
                 [](support::TestWorld& tw) {
                     tw.world().CreateObject("BallTarget")->AddComponent<BallTarget>();
                     tw.Frames(1);
                     Shoot::EventShoot.Raise();
                     tw.Frames(1);
                 },
                 "the match scene gives the ball-target marker the ball"},
        // A tween started on nothing.
        Miswired{"tween_on_no_object",
                 [](support::TestWorld&) { eng::Tween::ValueTo(nullptr, eng::TweenArgs()("time", 1.0f)); },
                 "a value tween is started on an object"}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
