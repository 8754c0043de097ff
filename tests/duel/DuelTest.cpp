// The duel in scene "Duel".  Kicks are decided by raising goal detection's
// event, so each test sets the outcomes; the computer's own kicks are held
// back unless a test wants them.
#include "../ai/SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "match/DevTools.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/ShootAI.h"
#include "match/SimpleMatchLogic.h"
#include "match/SwitchCamera.h"
#include "match/Wall.h"

namespace {

class Duel : public ::testing::Test {
protected:
    SceneWorld s{"Duel"};
    SimpleMatchLogic* logic = nullptr;

    void SetUp() override {
        logic = s.world().FindComponent<SimpleMatchLogic>();
        ASSERT_TRUE(logic);
        logic->shootAIAfter = 1000; // the computer's kicks are decided by the test
    }
    /// One decided kick and the 2 s to the next placement.
    void Decide(bool goal) {
        GoalDetermine::EventFinishShoot(goal, goal ? Area::Normal : Area::None);
        s.Seconds(2.05f);
    }
    std::string Text(const char* name) {
        eng::SceneObject* o = s.world().FindIncludingInactive(name);
        return o ? o->GetComponent<eng::ui::Text>()->text : "<none>";
    }
    bool ResultShown() { return s.world().Find("PanelResult") != nullptr; }
};

struct KickCounter {
    int kicks = 0;
    uint64_t id = Shoot::EventShoot.Add(nullptr, [this] { ++kicks; });
    ~KickCounter() { Shoot::EventShoot.Remove(id); }
};

} // namespace

TEST_F(Duel, TenKicksEndWithTheResult) {
    struct Case { const char* name; std::vector<bool> kicks; const char* result; int me, ai; };
    // Kicks alternate: user, computer, user, ...
    const Case cases[] = {
        {"three all", {1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, "Duel", 3, 3},
        {"four to three", {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, "You Won", 4, 3},
        {"two to three", {1, 1, 1, 1, 0, 1, 0, 0, 0, 0}, "You Lose", 2, 3},
        {"all missed", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Duel", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logic->OnClick_RestartGame();
        EXPECT_FALSE(ResultShown());
        for (size_t i = 0; i < c.kicks.size(); ++i) {
            EXPECT_FALSE(ResultShown()) << "kick " << i;
            Decide(c.kicks[i]);
            EXPECT_EQ(logic->_count, int(i) + 1); // a miss counts as a kick too
        }
        EXPECT_TRUE(ResultShown());
        EXPECT_EQ(Text("TextResult"), c.result);
        EXPECT_EQ(Text("CountGoalMe"), std::to_string(c.me));
        EXPECT_EQ(Text("CountGoalAI"), std::to_string(c.ai));
    }
}

TEST_F(Duel, ComputerKicksFromTheUsersSpotAndWallsStandInTurnsTwoAndFour) {
    eng::Rigidbody* ball = Shoot::share->_ball.get();
    eng::Vec3 userSpot{0};
    for (int kick = 0; kick < 10; ++kick) {
        const int turn = kick / 2;
        const bool users = kick % 2 == 0;
        SCOPED_TRACE(testing::Message() << "kick " << kick);
        EXPECT_EQ(Text("CountTurn"), std::to_string(turn + 1));
        EXPECT_EQ(Wall::share->_isWall, turn % 2 == 1);
        EXPECT_EQ(GoalKeeperHorizontalFly::share->IsAIControl(), users);
        EXPECT_EQ(SwitchCamera::share->IsFront(), users);
        const eng::Vec3 spot = ball->position();
        if (users) {
            if (kick > 0) {
                EXPECT_NE(spot, userSpot); // a new random spot
            }
            userSpot = spot;
        } else {
            EXPECT_EQ(spot.x, userSpot.x);
            EXPECT_EQ(spot.z, userSpot.z);
        }
        Decide(false);
    }
}

TEST_F(Duel, StartsWithTheUsersKickAgainstTheLevelZeroKeeper) {
    s.Frames(3); // past every start-up step of the keeper and its panel
    EXPECT_EQ(GoalKeeperLevel::share->_level, 0);
    EXPECT_EQ(logic->_count, 0);
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->IsAIControl());
    EXPECT_EQ(Text("CountTurn"), "1");
    EXPECT_EQ(Text("LevelShootAI"), "1") << "levels count from 1 on screen";
    EXPECT_EQ(Text("TurnPrompt"), "Your kick");
    EXPECT_EQ(Text("KicksLeft"), "10 kicks left");
    EXPECT_FALSE(ResultShown());
}

// The computer's shooting level is the player's to set: its slider is on the duel's screen
// in every run, a touch target a finger can drag, without the testers' tools.
TEST_F(Duel, TheShootingLevelSliderIsAPlayersControl) {
    ASSERT_FALSE(DevTools::Shown());
    s.Frames(2);
    eng::ui::UISystem ui;
    eng::Vec2 at{0};
    std::string why;
    EXPECT_TRUE(ui.ClickPoint("OnChange_ShootAILevel", at, why)) << why;
    eng::SceneObject* slider = s.world().Find("OnChange_ShootAILevel");
    ASSERT_TRUE(slider);
    // Dragged to its right end: the top level, shown as 4.
    auto* sl = slider->GetComponent<eng::ui::Slider>();
    const eng::ui::Rect r = slider->GetComponent<eng::ui::Widget>()->screenRect();
    sl->PointerDown({r.x + r.w + 10, r.y + r.h * 0.5f});
    EXPECT_FLOAT_EQ(sl->value(), 1);
    EXPECT_EQ(Text("LevelShootAI"), "4");
    EXPECT_FLOAT_EQ(logic->_curveLevel, 1);
}

// Whose kick it is, at each hand-over, with the kicks left; nothing to do once it is over.
TEST_F(Duel, TheTurnPromptAtEachHandOver) {
    for (int kick = 0; kick < 10; ++kick) {
        SCOPED_TRACE(testing::Message() << "kick " << kick);
        EXPECT_EQ(Text("TurnPrompt"), kick % 2 == 0 ? "Your kick" : "Keep goal");
        EXPECT_EQ(Text("KicksLeft"), kick == 9 ? "1 kick left" : std::to_string(10 - kick) + " kicks left");
        Decide(kick % 3 == 0);
    }
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(Text("TurnPrompt"), "");
    EXPECT_EQ(Text("KicksLeft"), "No kicks left");
    logic->OnClick_RestartGame();
    EXPECT_EQ(Text("TurnPrompt"), "Your kick");
}

TEST_F(Duel, ShootingLevelFromTheSlider) {
    struct Case { float val; int level; float value; };
    for (const Case c : {Case{0, 0, 0}, Case{0.34f, 1, 0.4f}, Case{0.99f, 2, 0.8f}, Case{1, 3, 1}}) {
        logic->OnChange_ShootAILevel(c.val);
        EXPECT_EQ(Text("LevelShootAI"), std::to_string(c.level + 1)) << c.val; // shown from 1
        EXPECT_FLOAT_EQ(logic->_curveLevel, c.value);
        EXPECT_FLOAT_EQ(logic->_difficultyShootLevel, c.value);
    }
}

TEST_F(Duel, TheComputerKicksTwoSecondsAfterItsPlacementAndRestartCancelsIt) {
    logic->shootAIAfter = 2;
    KickCounter k;
    Decide(true); // the user's goal; the computer's placement follows
    EXPECT_EQ(Text("CountGoalMe"), "1");
    s.Seconds(1.9f);
    EXPECT_EQ(k.kicks, 0);
    s.Seconds(0.2f);
    EXPECT_EQ(k.kicks, 1);
    EXPECT_TRUE(ShootAI::shareAI->_isShootByAI);

    // Goal detection decides the computer's kick; then the user's kick of turn 2 (a miss),
    // and a restart while the computer's kick of turn 2 is pending.
    ASSERT_TRUE(s.RunUntil([&] { return logic->_count == 2; }, 6));
    s.Seconds(2.05f);
    Decide(false);
    ASSERT_EQ(logic->_count % 2, 1);
    logic->OnClick_RestartGame();
    const int before = k.kicks;
    s.Seconds(4);
    EXPECT_EQ(k.kicks, before); // cancelled
    EXPECT_EQ(logic->_count, 0);
    EXPECT_EQ(Text("CountGoalMe"), "0");
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->IsAIControl()); // the user's kick comes first
}
