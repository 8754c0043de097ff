// The match screen's level text and the first turn's swipe hint.
#include "MatchFlowFixture.h"
#include "flow/MatchHints.h"
#include "match/Shoot.h"
#include "scenes/ShootWallLook.h"

TEST_F(MatchFlowFixture, LevelIsShownAndTheSwipeHintLastsUntilTheFirstKick) {
    for (int level : {0, 3}) {
        StartMatch(level);
        AddMatchHints(world);
        Frame();
        MatchHints* hints = world.FindComponent<MatchHints>(true);
        ASSERT_NE(hints, nullptr);
        EXPECT_EQ(Text(hints->levelText), "Level " + std::to_string(level + 1));
        EXPECT_TRUE(hints->hintShown()) << "level " << level;
        Run(0.5f);
        EXPECT_TRUE(hints->hintShown()) << "the hint waits for the kick";
        Shoot::EventShoot.Raise();
        Frame();
        EXPECT_FALSE(hints->hintShown());
        // The next turns of the same level go without it.
        Kick(false);
        Shoot::EventDidPrepareNewTurn.Raise();
        Run(0.5f);
        EXPECT_FALSE(hints->hintShown());
    }
}
