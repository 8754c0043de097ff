// One level inside the match: its table row, counting goals, announcements,
// the success sequence and its timing, pause, fail, next level, home, restart.
#include "MatchFlowFixture.h"

#include "engine/audio/AudioSource.h"
#include "flow/PrefKeys.h"

#include <algorithm>
#include "tests/support/TestWorld.h"

// Drives one level at a time through the small scene of the fixture. StartMatch passes through the
// menu, writes the level and unlock keys, loads the match and returns its handler; goals and
// misses then go in through MatchFlow, and buttons are mostly played by calling the handler
// directly. Run advances real seconds, so it goes on while the time scale is 0. Results are read
// from the stored keys, the panels and the ad counters. A scene load replaces the handler, so its
// pointer must be fetched again after Reload.
TEST_F(MatchFlowFixture, EveryLevelAppliesItsTableRow) {
    // Rows with kSceneKeeperLevel expect the keeper to be left as the scene had it. Row {1, 2, 2,
    // false, false} reads: level 1 needs two goals, sets the keeper to 2, has no wall and keeps
    // the kick's spot.
    struct Row { int level, goals; int keeper; bool wall, random; };
    const Row rows[] = {
        {0, 1, kSceneKeeperLevel, false, false}, {1, 2, 2, false, false}, {2, 2, kSceneKeeperLevel, true, true},
        {3, 3, 2, false, false}, {4, 3, kSceneKeeperLevel, true, true}, {5, 2, kSceneKeeperLevel, true, true},
        {6, 2, 3, false, false}, {7, 3, 3, false, true}, {8, 3, kSceneKeeperLevel, true, true},
        {9, 2, 3, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        ModeHandler* mh = StartMatch(r.level);
        ASSERT_NE(mh, nullptr);
        // Gives each row the same known start, so a different keeper level later on can come from
        // the row alone.
        GoalKeeperLevel::share->setLevel(kSceneKeeperLevel); // the scene's own keeper level
        Frame();
        EXPECT_EQ(mh->LevelCount, r.level);
        EXPECT_EQ(mh->TotalShoot, r.goals);
        EXPECT_EQ(Text(mh->TotalShootText), std::to_string(r.goals));
        EXPECT_EQ(DemoShoot::share->IsWallKick(), r.wall);
        EXPECT_EQ(mh->_AutoResetAfterShootFinish->RandomNewPos(), r.random);
        EXPECT_EQ(eng::Screen::orientation(), eng::Orientation::Portrait);
        Run(1.1f);
        EXPECT_EQ(KeeperLevel(), kSceneKeeperLevel) << "the row's keeper value waits 1.2 s";
        // Steps over the delay: 1.1 s is still short of 1.2 s, and 1.3 s is past it.
        Run(0.2f);
        EXPECT_EQ(KeeperLevel(), r.keeper);
    }
}

TEST_F(MatchFlowFixture, StartRequestsAnInterstitialLoad) {
    ASSERT_TRUE(world.LoadSceneNow("MainMenu"));
    Frame();
    // Cleared between the two scenes so that requests made by the menu do not count. StartMatch
    // would not do here, as it zeroes the counters after the match has loaded.
    loads = 0;
    world.LoadScene("2.ShootWall");
    Frame();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shows, 0);
}

// Calls the check directly instead of through Kick, whose 1.5 s wait would come first, so each
// time below counts from the check itself. The Run steps add up to 2.9, 3.1, 5.4 and 5.6 s, one
// pair on each side of the ad and one on each side of the panel.
TEST_F(MatchFlowFixture, LevelZeroSuccessSequenceTiming) {
    prefs->SetInt("Coins", 40);
    ModeHandler* mh = StartMatch(0);
    MatchFlow::SetGoal(true);
    MatchFlow::GoalAudio();
    MatchFlow::SuccessCheck();
    EXPECT_EQ(mh->ShootCount, 1);
    EXPECT_EQ(Text(mh->ShootCountText), "1");
    EXPECT_TRUE(Shown(mh->Loadingpannel)) << "overlay at once";
    EXPECT_TRUE(mh->Goal) << "Goal stays true once the level is reached";
    Run(2.9f);
    EXPECT_EQ(shows, 0);
    Run(0.2f);
    EXPECT_EQ(shows, 1) << "interstitial 3 s after the check";
    Run(2.3f); // 5.4 s
    EXPECT_FALSE(Shown(mh->SuccessPannel));
    // The reward arrives with the panel and not with the goal: still 40 at 5.4 s, then 40 + 500 =
    // 540 at 5.6 s.
    EXPECT_EQ(Pref("Coins"), 40);
    Run(0.2f); // 5.6 s
    EXPECT_TRUE(Shown(mh->SuccessPannel));
    EXPECT_FALSE(Shown(mh->Loadingpannel));
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_EQ(Pref("Coins"), 540);

    // A late check (a scripted call) never pays the level twice.
    eng::Time::SetTimeScale(1);
    // Time has to run again before this call, or a second sequence could not get as far as paying.
    // The 6 s that follow outlast the whole sequence, so a second reward would show as 1040.
    MatchFlow::SuccessCheck();
    Run(6.0f);
    EXPECT_EQ(Pref("Coins"), 540);
}

// Level 3 needs three goals, so the miss in second place must leave the count at 1 and the level
// must end on the fourth kick.
TEST_F(MatchFlowFixture, GoalMissGoalGoalInLevelThree) {
    ModeHandler* mh = StartMatch(3);
    std::vector<std::string> counts;
    for (bool goal : {true, false, true, true}) {
        Kick(goal);
        counts.push_back(Text(mh->ShootCountText));
        // The text has just been pushed, so sizes 1 to 3 stand for the kicks after which the level
        // is still open.
        if (counts.size() < 4) {
            EXPECT_FALSE(Shown(mh->Loadingpannel)) << "kick " << counts.size();
        }
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "1", "2", "3"}));
    EXPECT_TRUE(Shown(mh->Loadingpannel));
    EXPECT_EQ(Text(mh->TotalShootText), "3");
    Run(5.6f);
    EXPECT_TRUE(Shown(mh->SuccessPannel));
}

TEST_F(MatchFlowFixture, MissesNeverEndALevelAndAreAnnouncedForTwoSeconds) {
    ModeHandler* mh = StartMatch(0);
    // The source has a running total of starts, so the test compares against the value before the
    // miss.
    const int before = mh->_AudioSource->startCount();
    MatchFlow::MissGoalAudio();
    EXPECT_EQ(ShownCount(mh->_FailImage), 1);
    EXPECT_TRUE(Shown(mh->_FailImage[size_t(mh->Selected_Image)]));
    EXPECT_EQ(ShownCount(mh->_SuccessImage), 0);
    // With no fail clips there is nothing to start, and the pictures alone are checked.
    if (!mh->FailAudioClip.empty()) {
        EXPECT_EQ(mh->_AudioSource->startCount(), before + 1);
    }
    Run(1.9f);
    EXPECT_EQ(ShownCount(mh->_FailImage), 1);
    Run(0.2f);
    EXPECT_EQ(ShownCount(mh->_FailImage), 0);

    // One goal would win level 0, so a single miss counted as a goal would bring up the overlay.
    // Twelve kicks take 18 s, long enough for a success sequence to finish and show its panel.
    for (int i = 0; i < 12; ++i) Kick(false);
    EXPECT_EQ(mh->ShootCount, 0);
    EXPECT_EQ(Text(mh->ShootCountText), "0");
    EXPECT_FALSE(Shown(mh->Loadingpannel));
    EXPECT_FALSE(Shown(mh->SuccessPannel));
}

// Both kinds of announcement write Selected_Image, and the hide step reads it when it runs, not
// when the picture was shown. A miss announced within the goal's two seconds therefore changes
// which goal picture gets hidden.
TEST_F(MatchFlowFixture, GoalAndMissAnnouncementsShareTheStoredIndex) {
    ModeHandler* mh = StartMatch(0);
    // Find a seed-independent pair: a goal picture, then a miss picture with another index.
    MatchFlow::GoalAudio();
    const int goalIndex = mh->Selected_Image;
    int missIndex = goalIndex;
    // The picked index can repeat, so misses are announced until one differs from the goal's. No
    // frame runs in the loop, which keeps all of them inside the goal's two seconds; the cap of 50
    // stops an endless search.
    for (int tries = 0; tries < 50 && missIndex == goalIndex; ++tries) {
        MatchFlow::MissGoalAudio();
        missIndex = mh->Selected_Image;
    }
    ASSERT_NE(missIndex, goalIndex);
    Run(2.1f);
    // The goal's hide step hid the goal picture at the miss's index, so the goal picture stays.
    EXPECT_TRUE(Shown(mh->_SuccessImage[size_t(goalIndex)]));
    EXPECT_FALSE(Shown(mh->_FailImage[size_t(missIndex)]));
}

// The stored keys before NextGame and the values expected after it.
struct NextCase { int level, unlock; int unlockAfter, levelAfter; };

TEST_F(MatchFlowFixture, NextGameStoresProgressAndReloadsTheNextLevel) {
    const NextCase cases[] = {
        {4, 4, 5, 5}, // a first win opens the next level
        {2, 6, 6, 3}, // a replay leaves the unlock key
        {3, 3, 4, 4},
        {3, 7, 7, 4},
        {8, 8, 9, 9},
        {9, 9, 9, 9}, // the last level stores nothing and replays
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.level);
        ModeHandler* mh = StartMatch(c.level, c.unlock);
        const int buildsBefore = builds;
        // Stands in for the stopped time of the success panel, which NextGame has to lift.
        eng::Time::SetTimeScale(0);
        mh->NextGame();
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        EXPECT_EQ(Pref("FreeKickUnlock"), c.unlockAfter);
        EXPECT_EQ(Pref("FreeKickLevel"), c.levelAfter);
        // NextGame stores the keys at once but merely asks for the load; this frame carries it
        // out. One more build than before shows that the match was rebuilt exactly once.
        Reload();
        EXPECT_EQ(builds, buildsBefore + 1);
        ASSERT_NE(ModeHandler::instance.get(), nullptr);
        EXPECT_EQ(ModeHandler::instance->LevelCount, c.levelAfter);
        EXPECT_EQ(ModeHandler::instance->ShootCount, 0);
    }
}

TEST_F(MatchFlowFixture, WinsInOrderOpenTheLevelsInTheMenu) {
    // Win levels 0, 1 and 2 in a row (goals, NextGame), then go home.
    ModeHandler* mh = StartMatch(0, 0);
    for (int level = 0; level < 3; ++level) {
        ASSERT_EQ(mh->LevelCount, level);
        // Takes the number of goals from the handler, which changes by level: 1, 2 and 2 for these
        // three. The last Kick ends with the check, so 5.6 s later the panel is up.
        for (int g = 0; g < mh->TotalShoot; ++g) Kick(true);
        Run(5.6f);
        ASSERT_TRUE(Shown(mh->SuccessPannel));
        mh->NextGame();
        Reload();
        mh = ModeHandler::instance.get();
        ASSERT_NE(mh, nullptr);
    }
    // Three wins at 500 each.
    EXPECT_EQ(Pref("Coins"), 1500);
    mh->Home();
    Reload();
    MainmenuHandler* menu = MainmenuHandler::instance.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->LevelsCount, 3);
    menu->SelectMode(0);
    Frame();
    const auto& levels = (*menu->_ModeHandler)[0].Levels;
    for (size_t l = 0; l < levels.size(); ++l) {
        auto* b = levels[l]->GetComponent<eng::ui::Button>();
        // The unlock key is the index of the highest open level, so 3 opens the four buttons 0 to
        // 3.
        EXPECT_EQ(b->interactable, l <= 3) << "level " << l;
    }
}

// A key past the table's last level, 9, is replaced by a random level from 0 to 8. NextGame goes
// on from the level that was really played: after a drawn 6 the key becomes 7, not 13.
TEST_F(MatchFlowFixture, LevelKeyTwelvePlaysARandomLevelBelowNine) {
    std::vector<int> seen(9, 0);
    for (int run = 0; run < 30; ++run) {
        ModeHandler* mh = StartMatch(12, 12);
        // These bounds also guard the index into seen, which has nine slots.
        ASSERT_GE(mh->LevelCount, 0);
        ASSERT_LE(mh->LevelCount, 8);
        ++seen[size_t(mh->LevelCount)];
        EXPECT_EQ(mh->TotalShoot, ModeHandler::kLevelTable[mh->LevelCount].goals);
        const int played = mh->LevelCount;
        mh->NextGame();
        EXPECT_EQ(Pref("FreeKickLevel"), played + 1);
        Reload();
    }
    // Thirty draws must reach at least four different levels, which a fixed or barely varied
    // choice would fail.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }), 3);
}

TEST_F(MatchFlowFixture, RestartReplaysTheSameLevelAtFullSpeed) {
    for (bool pause : {true, false}) {
        SCOPED_TRACE(pause);
        ModeHandler* mh = StartMatch(3, 3);
        // One goal of the three needed, so there is progress for the restart to clear.
        Kick(true);
        ASSERT_EQ(mh->ShootCount, 1);
        if (pause) {
            mh->PauseGame();
            // A pause stops time after 4 s, while FailGame stops it within the call, so the other
            // branch needs no wait.
            Run(4.1f);
        } else {
            mh->FailGame();
        }
        EXPECT_EQ(eng::Time::timeScale(), 0.0f);
        mh->Restart();
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        Reload();
        mh = ModeHandler::instance.get();
        ASSERT_NE(mh, nullptr);
        EXPECT_EQ(mh->LevelCount, 3);
        EXPECT_EQ(mh->ShootCount, 0);
        EXPECT_EQ(Pref("FreeKickLevel"), 3);
        EXPECT_FALSE(Shown(mh->PausePannel));
        EXPECT_FALSE(Shown(mh->FailPannel));
    }
}

TEST_F(MatchFlowFixture, HomeFromTheWonStateLoadsTheMenuAndAnAd) {
    ModeHandler* mh = StartMatch(0);
    Kick(true);
    Run(5.6f);
    ASSERT_EQ(eng::Time::timeScale(), 0.0f);
    // The won level has already used the ad counters; from here the count covers Home alone.
    loads = 0;
    mh->Home();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(loads, 1);
    Reload();
    EXPECT_EQ(world.activeScene(), "MainMenu");
    EXPECT_EQ(ModeHandler::instance.get(), nullptr);
    EXPECT_EQ(eng::Screen::orientation(), eng::Orientation::Landscape);
}

TEST_F(MatchFlowFixture, PauseCoversTheScreenForFourSecondsThenStopsTime) {
    ModeHandler* mh = StartMatch(1);
    mh->PauseGame();
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(Shown(mh->PausePannel));
    EXPECT_TRUE(Shown(mh->Loadingpannel));
    // The overlay takes every press: the resume control cannot be reached yet.
    eng::Vec2 at{0};
    std::string why;
    auto* resume = mh->PausePannel->transform().Find("ResumeGame");
    ASSERT_NE(resume, nullptr);
    // The same point serves for the hit test under the overlay and for the real press later, so
    // the two results differ by the overlay and not by the place.
    const eng::Vec2 centre = resume->object().GetComponent<eng::ui::Widget>()->screenRect().center();
    eng::ui::Selectable* control = nullptr;
    // Something is hit but no control is reported: the overlay takes the point without being
    // pressable itself.
    EXPECT_NE(uiSystem->HitTest(centre, &control), nullptr);
    EXPECT_EQ(control, nullptr) << "the overlay, not the resume button, is hit";
    Run(3.9f);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // 3.9 s leaves time running and 4.1 s finds it stopped, on either side of the 4 s cover.
    Run(0.2f);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FALSE(Shown(mh->Loadingpannel));
    // Time is stopped, yet the controls answer (they run on presses, not on time).
    input->Push({eng::PointerAction::Down, centre});
    Frame();
    input->Push({eng::PointerAction::Up, centre});
    Frame();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Shown(mh->PausePannel));
    // StartMatch zeroed the counter, so this is the single load request over the whole pause and
    // resume.
    EXPECT_EQ(loads, 1);
}

TEST_F(MatchFlowFixture, EarlyResumeDropsThePendingFreeze) {
    ModeHandler* mh = StartMatch(1);
    mh->PauseGame();
    Run(1.0f);
    // Called directly because the overlay still covers the button at this point.
    mh->ResumeGame();
    EXPECT_FALSE(Shown(mh->Loadingpannel));
    // Reaches 5 s after the pause, beyond the moment the freeze was due, so a freeze left pending
    // would show as a time scale of 0.
    Run(4.0f);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(MatchFlowFixture, FailGameStopsTimeShowsThePanelAndAnAd) {
    ModeHandler* mh = StartMatch(2);
    // The checks follow with no frame between, so the stop, the panel and the ad must all happen
    // inside the call.
    mh->FailGame();
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(Shown(mh->FailPannel));
    EXPECT_EQ(shows, 1);
}

// A key below zero has no table row: the handler keeps -3 as its level and the goal count stays at
// the scene's 1.
TEST_F(MatchFlowFixture, NegativeLevelKeyKeepsTheSceneGoals) {
    ModeHandler* mh = StartMatch(-3);
    EXPECT_EQ(mh->LevelCount, -3);
    EXPECT_EQ(mh->TotalShoot, 1);
    EXPECT_EQ(Text(mh->TotalShootText), "1");
}

TEST_F(MatchFlowFixture, OtherModesOnlyRestoreTimeOnNext) {
    ModeHandler* mh = StartMatch(2, 2);
    // Switched after the start, so the level itself was set up as mode 0 and NextGame alone sees
    // another mode. In mode 0 the level key would move from 2 to 3 and a load would be pending.
    mh->ModeCount = 1;
    eng::Time::SetTimeScale(0);
    mh->NextGame();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_EQ(Pref("FreeKickLevel"), 2);
    EXPECT_FALSE(world.sceneLoadPending());
}

// Built without the fixture, because StartMatch there loads the menu, which publishes the mode
// records. Those outlive a world, so the test skips itself when an earlier one in the process has
// created a menu.
TEST(MatchFlowWithoutMenu, PlaysLevelZeroAndSavesNothing) {
    if (MainmenuHandler::ModeRecords()) GTEST_SKIP() << "a menu was created earlier in this process";
    support::TestWorld::Options o;
    // Asks for a preference store so that the last check has something to find empty.
    o.prefs = true;
    support::TestWorld t(o);
    eng::World& world = t.world();
    eng::PrefStore* prefs = t.prefs;
    const std::vector<std::string>& lines = t.log.lines;
    // A run in which no menu was created on this thread's world yet.
    world.scenes().Register({"2.ShootWall", [](eng::World& w) { AddMatchFlow(w, {}); }, {}});
    ASSERT_TRUE(world.LoadSceneNow("2.ShootWall"));
    world.Frame(0.02f);
    ModeHandler* mh = ModeHandler::instance.get();
    ASSERT_NE(mh, nullptr);
    EXPECT_EQ(mh->LevelCount, 0);
    // Matches the whole log line; a count above zero is enough.
    EXPECT_TRUE(std::count(lines.begin(), lines.end(),
                           "ModeHandler: no main menu record for mode 0; playing level 0 without saving progress"));
    mh->NextGame();
    world.Frame(0.02f);
    // Neither the start nor NextGame may write a key, not even a default value.
    EXPECT_TRUE(prefs->all().empty());
}
