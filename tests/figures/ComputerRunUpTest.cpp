// The computer's kicks in the keeper mode, the demonstration and the duel come on a
// schedule: the footballer runs up to meet each one at his own pace, his boot at the ball
// on the frame it leaves.
#include "engine/core/Time.h"
#include "match/KickerFigure.h"
#include "match/Shoot.h"
#include "match/GoalDetermine.h"
#include "scenes/Scenes.h"
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>

namespace {
// A null root gives null, so lookups can be nested and one check of the final result covers each
// step.
eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    eng::Transform* t = root ? root->transform().FindBelow(name) : nullptr;
    return t ? &t->object() : nullptr;
}
} // namespace

TEST(ComputerRunUp, EachScheduledKickIsMetAfterARunUp) {
    for (const char* scene : {"Keeper", "Demo"}) {
        SCOPED_TRACE(scene);
        support::TestWorld tw(support::TestWorld::WithInput(7, 1.0f / 60.0f));
        RegisterScenes(tw.world());
        ASSERT_TRUE(tw.world().LoadSceneNow(scene));
        tw.Frames(1);
        eng::SceneObject* figure = tw.world().FindIncludingInactive("Kicker");
        ASSERT_TRUE(figure);
        auto* kicker = figure->GetComponent<KickerFigure>();
        eng::SceneObject* boot = Below(Below(figure, "foot_r"), "Boot");
        ASSERT_TRUE(kicker && boot);
        int kicks = 0;
        bool launched = false;
        // The handler only sets a flag; the checks wait until the frame is over, so they see boot
        // and ball as that frame left them.
        auto id = Shoot::EventShoot.Add(nullptr, [&] { launched = true; });
        // At 60 frames a second this allows 1200 frames, or 20 s, for three kicks; the count after
        // the loop fails if fewer came.
        for (int f = 0; f < 60 * 20 && kicks < 3; ++f) {
            tw.Frames(1);
            if (!launched) continue;
            // Cleared so that the next kick is noticed as a new one.
            launched = false;
            ++kicks;
            SCOPED_TRACE(kicks);
            EXPECT_TRUE(kicker->ranUp());
            // Frames between the start of the run-up and the launch, as seconds: 30 frames give
            // 0.5 s. The bounds below let this fall short of contactTime by under 3 frames or
            // exceed it by under 6.
            const float ranFor = float(kicker->launchFrame() - kicker->runUpFrame()) / 60.0f;
            EXPECT_GT(ranFor, kicker->contactTime - 0.05f) << "a run-up at his own pace";
            EXPECT_LT(ranFor, kicker->contactTime + 0.1f);
            EXPECT_LT(glm::distance(boot->transform().position(), Shoot::share->_ball->position()), 0.15f);
        }
        // The handler refers to a local of this loop pass, so it has to go before the pass ends.
        Shoot::EventShoot.Remove(id);
        EXPECT_EQ(kicks, 3);
    }
}

TEST(ComputerRunUp, TheDuelsComputerKickIsMetAfterARunUp) {
    support::TestWorld tw(support::TestWorld::WithInput(7, 1.0f / 60.0f));
    RegisterScenes(tw.world());
    ASSERT_TRUE(tw.world().LoadSceneNow("Duel"));
    tw.Frames(1);
    eng::SceneObject* figure = tw.world().FindIncludingInactive("Kicker");
    ASSERT_TRUE(figure);
    auto* kicker = figure->GetComponent<KickerFigure>();
    eng::SceneObject* boot = Below(Below(figure, "foot_r"), "Boot");
    ASSERT_TRUE(kicker && boot);
    // Raised before the handler below is added, so the flag can only stand for a launch that comes
    // after the user's turn.
    GoalDetermine::EventFinishShoot(true, Area::Normal); // the user's kick, decided
    bool launched = false;
    auto id = Shoot::EventShoot.Add(nullptr, [&] { launched = true; });
    const bool kicked = tw.RunUntil([&] { return launched; }, 8);
    // Removed ahead of the assertion, which returns from the test on failure and would leave a
    // handler pointing at a dead local.
    Shoot::EventShoot.Remove(id);
    ASSERT_TRUE(kicked) << "the computer's kick of the duel";
    EXPECT_TRUE(kicker->ranUp());
    const float ranFor = float(kicker->launchFrame() - kicker->runUpFrame()) / 60.0f;
    EXPECT_GT(ranFor, kicker->contactTime - 0.05f);
    EXPECT_LT(ranFor, kicker->contactTime + 0.1f);
    EXPECT_LT(glm::distance(boot->transform().position(), Shoot::share->_ball->position()), 0.15f);
}
