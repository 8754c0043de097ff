// The match screen as a player meets it: the real menu and match scenes, every
// step a press on a visible control exactly as a finger would make it.  No
// screen may strand the player or cost a turn.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include "flow/ModeHandler.h"
#include "match/DevTools.h"
#include "match/GoalDetermine.h"
#include "match/RecordDebug.h"
#include "match/Shoot.h"
#include "match/ShootAI.h"

#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

namespace {

class MatchScreen : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    support::GameWorld game_{kDt}; // first: the members below refer into it
    eng::World& world = game_.world();
    eng::PrefStore* prefs = game_.prefs;
    eng::InputSystem* input = game_.input;
    eng::ui::UISystem* ui = game_.ui;

    MatchScreen() {
        finishListener = GoalDetermine::EventFinishShoot.Add(nullptr, [this](bool g, Area) {
            decided = true;
            goal = g;
        });
    }
    ~MatchScreen() override {
        GoalDetermine::EventFinishShoot.Remove(finishListener);
        DevTools::SetShown(false); // the tools' choice outlives worlds on this thread
    }
    uint64_t finishListener = 0;
    bool decided = false, goal = false; // the last kick's decision
    void StartMatch(int level) { game_.StartMatch(level); }
    void Frames(int n) { game_.Frames(n); }
    void Seconds(float s) { game_.Seconds(s); }
    template <class P>
    bool RunUntil(P pred, float maxSeconds) {
        return game_.RunUntil(pred, maxSeconds);
    }
    /// A finger's press and release on the visible control `name`; false when refused.
    bool Click(const std::string& name) { return game_.Click(name); }
    bool Shown(const char* name) { return game_.Shown(name); }
};

TEST_F(MatchScreen, GivingUpShowsOnlyTheFailPanelAndItsControlsLeadOn) {
    struct Case { const char* control; const char* scene; };
    for (const Case c : {Case{"Restart", "2.ShootWall"}, Case{"Home", "MainMenu"}}) {
        SCOPED_TRACE(c.control);
        StartMatch(0);
        ModeHandler* flow = ModeHandler::instance.get();
        ASSERT_TRUE(Click("PauseGame"));
        Seconds(4.2f); // the pause's overlay goes, time stops
        ASSERT_TRUE(Click("FailGame"));
        EXPECT_TRUE(Shown("FailPannel"));
        EXPECT_FALSE(Shown("PausePannel")) << "the pause panel would cover the fail panel's controls";
        EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
        EXPECT_FALSE(Click("ResumeGame")) << "a lost level is not resumed";
        ASSERT_TRUE(Click(c.control));
        Frames(1);
        EXPECT_EQ(world.activeScene(), c.scene);
        EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
        if (std::string(c.scene) == "2.ShootWall") {
            EXPECT_NE(ModeHandler::instance.get(), flow) << "the level restarts";
        }
        if (world.activeScene() != "MainMenu") {
            world.LoadScene("MainMenu");
            Frames(2);
        }
    }
}

// A decided kick waits 1.5 s for its hand-over; a replay asked for in between must
// neither drop the goal nor stall the turns that follow.
TEST_F(MatchScreen, AReplayDuringAGoalKeepsTheGoalAndTheNextTurn) {
    DevTools::SetShown(true); // the replay control is a tester's
    StartMatch(1);            // two goals to win
    ModeHandler* flow = ModeHandler::instance.get();
    ASSERT_NE(flow, nullptr);
    ShootAI* ai = ShootAI::shareAI;
    ASSERT_NE(ai, nullptr);
    const eng::Vec3 spot = Shoot::share->_ball->position();
    // A kick that goes in: launched, then carried into the top corner past the keeper.
    ai->shoot(Direction::Both, 0, 0);
    Frames(5);
    Shoot::share->_ball->SetPosition({2.8f, 2.0f, 0.6f});
    Shoot::share->_ball->SetVelocity({0, 0, 1});
    ASSERT_TRUE(RunUntil([&] { return decided; }, 2));
    ASSERT_TRUE(goal);
    ASSERT_TRUE(Click("Replay"));
    ASSERT_TRUE(RunUntil([&] { return flow->ShootCount == 1; }, 3)) << "the goal was dropped";
    EXPECT_TRUE(Shoot::share->_isShooting) << "the next turn is live";
    // The replay follows the hand-over, then gives the turn back on its spot.
    ASSERT_TRUE(RunUntil([&] { return world.FindComponent<RecordDebug>()->replaying(); }, 1));
    ASSERT_TRUE(RunUntil([&] { return !world.FindComponent<RecordDebug>()->replaying(); }, 10));
    const eng::Vec3 at = Shoot::share->_ball->position();
    EXPECT_NEAR(at.x, spot.x, 1e-3f);
    EXPECT_NEAR(at.z, spot.z, 1e-3f);
    EXPECT_LT(at.z, -5) << "the ball is back on the pitch, not in the net";
    // A later kick is taken and decided as any other.
    decided = false;
    ai->shoot(Direction::Both, 0, 0);
    EXPECT_TRUE(RunUntil([&] { return decided; }, 8));
}

TEST_F(MatchScreen, ANormalMatchShowsNoToolsAndTheToolsSwitchShowsThemAll) {
    StartMatch(0);
    const char* tools[] = {"ToggleDebugPanels", "Replay", "StopReplay"};
    for (const char* t : tools) EXPECT_FALSE(Click(t)) << t << " is on the player's screen";
    EXPECT_TRUE(Click("PauseGame")) << "the player's own controls stay";
    world.LoadScene("2.ShootWall");
    Frames(2);
    ASSERT_TRUE(world.operations().Call("DevTools.ToggleTools"));
    for (const char* t : tools) EXPECT_TRUE(Shown(t)) << t;
    ASSERT_TRUE(Click("ToggleDebugPanels"));
    EXPECT_TRUE(Shown("ShootDebugPanel"));
    EXPECT_TRUE(Shown("GKDebugPanel"));
    // The choice holds for the scenes that follow.
    world.LoadScene("2.ShootWall");
    Frames(2);
    EXPECT_TRUE(Shown("Replay"));
    DevTools::SetShown(false);
    EXPECT_FALSE(Shown("Replay"));
}

} // namespace
