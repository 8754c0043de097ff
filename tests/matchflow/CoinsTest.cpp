// Coins near the top of their range: a won level holds them there, never wraps them.
#include "MatchFlowFixture.h"
#include <climits>

TEST_F(MatchFlowFixture, AWinAtTheTopOfTheRangeHoldsTheCoins) {
    for (int start : {INT_MAX, INT_MAX - 499, INT_MAX - 500}) {
        SCOPED_TRACE(start);
        prefs->SetInt("Coins", start);
        StartMatch(0);
        MatchFlow::SetGoal(true);
        MatchFlow::GoalAudio();
        MatchFlow::SuccessCheck();
        Run(6.0f);
        EXPECT_EQ(Pref("Coins"), INT_MAX);
        eng::Time::SetTimeScale(1);
    }
}
