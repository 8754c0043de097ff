// Stars of a won level, from the player's own kicks: a level won with no miss,
// and the same level won with misses, played through the match flow from the
// menu; the stars the reward panel shows, those kept beside the progress, the
// best kept over a worse win, and the coin count-up ending on the balance.
#include "MatchFlowFixture.h"
#include "engine/core/Time.h"
#include "flow/LevelStars.h"
#include "flow/RewardPanel.h"

namespace {

class Stars : public MatchFlowFixture {
protected:
    /// One decided kick as the kick machinery reports it, and its 1.5 s hand-over.
    void Kick(bool goal) {
        if (goal) {
            MatchFlow::SetGoal(true);
            MatchFlow::GoalAudio();
        } else {
            MatchFlow::MissGoalAudio();
        }
        MatchFlow::SuccessCheck();
        Run(0.5f);
    }
    /// Plays `kicks` in level `level` to its reward panel and the end of its count-up.
    ModeHandler* Play(int level, const std::vector<bool>& kicks, int* shownMidway = nullptr) {
        ModeHandler* mh = StartMatch(level, 9);
        for (bool k : kicks) Kick(k);
        // The success sequence: the reward 5.5 s after the winning check.
        for (int f = 0; f < 400 && !Shown(mh->SuccessPannel); ++f) Frame();
        EXPECT_TRUE(Shown(mh->SuccessPannel));
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        RewardPanel* panel = mh->_RewardPanel.get();
        EXPECT_TRUE(panel && panel->playing()) << "the count-up runs while the game's time stands still";
        Run(0.4f);
        if (shownMidway && panel) *shownMidway = panel->shownBalance();
        Run(2);
        EXPECT_FALSE(panel && panel->playing());
        return mh;
    }
    int StarsShown(ModeHandler* mh) {
        int n = 0;
        for (auto& s : mh->_RewardPanel->stars) n += s->transform().Find("Earned")->object().activeInHierarchy();
        return n;
    }
    std::string Balance(ModeHandler* mh) { return Text(mh->_RewardPanel->balanceText); }
};

TEST_F(Stars, ByTheKicksOfTheLevelShownKeptAndBestKept) {
    // Level 3 needs three goals.
    struct Case { const char* name; std::vector<bool> kicks; int stars, kept; const char* line; };
    const Case cases[] = {
        {"one miss", {1, 0, 1, 1}, 2, 2, "1 miss on the way"},
        {"no miss", {1, 1, 1}, 3, 3, "No miss: a perfect level!"},
        {"four misses, the best kept", {0, 1, 0, 0, 1, 0, 1}, 1, 3, "4 misses on the way"},
    };
    int balance = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int midway = -1;
        ModeHandler* mh = Play(3, c.kicks, &midway);
        balance += ModeHandler::kReward;
        EXPECT_EQ(mh->StarsEarned, c.stars);
        EXPECT_EQ(StarsShown(mh), c.stars);
        EXPECT_EQ(Text(mh->_RewardPanel->starsLine), c.line);
        EXPECT_EQ(Pref("FreeKickLevelStars3"), c.kept);
        EXPECT_EQ(LevelStars::Stored("FreeKickLevel", 3), c.kept);
        // The count-up: under the new balance partway, on it at the end.
        EXPECT_GT(midway, balance - ModeHandler::kReward);
        EXPECT_LT(midway, balance);
        EXPECT_EQ(Pref("Coins"), balance);
        EXPECT_EQ(Balance(mh), std::to_string(balance));
        EXPECT_EQ(Text(mh->_RewardPanel->rewardText), "+500");
        eng::Time::SetTimeScale(1);
    }
    // The saved progress keys are those of a win, as before; the stars are beside them.
    EXPECT_EQ(Pref("FreeKickLevel"), 3);
    EXPECT_EQ(Pref("FreeKickUnlock"), 9);
}

TEST_F(Stars, TheRuleAndItsEdges) {
    struct Case { int misses, needed, stars; };
    for (const Case c : {Case{0, 1, 3}, Case{1, 1, 2}, Case{2, 1, 1}, Case{3, 3, 2}, Case{4, 3, 1}, Case{1, 0, 2}})
        EXPECT_EQ(LevelStars::ForWin(c.misses, c.needed), c.stars) << c.misses << " misses of " << c.needed;
    // Kept only when better; nothing for a mode without keys.
    StartMatch(0);
    EXPECT_EQ(LevelStars::Keep("FreeKickLevel", 5, 2), 2);
    EXPECT_EQ(LevelStars::Keep("FreeKickLevel", 5, 1), 2);
    EXPECT_EQ(Pref("FreeKickLevelStars5"), 2);
    EXPECT_EQ(LevelStars::Keep("", 5, 3), 0);
    prefs->SetInt("FreeKickLevelStars6", -4);
    EXPECT_EQ(LevelStars::Stored("FreeKickLevel", 6), 0);
}

// A kick after the winning goal (the overlay takes every press, but the kick machinery may
// still report one) does not cost a star.
TEST_F(Stars, KicksAfterTheWinDoNotCount) {
    ModeHandler* mh = StartMatch(0, 9);
    Kick(true);
    Kick(false);
    Run(6);
    EXPECT_EQ(mh->Misses, 0);
    EXPECT_EQ(mh->StarsEarned, 3);
    eng::Time::SetTimeScale(1);
}

} // namespace
