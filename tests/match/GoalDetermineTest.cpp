// Goal detection: the goal box, the three miss timers, once-only decisions,
// frame contacts and the goal's effects.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "match/GoalDetermine.h"
#include "match/MatchFlow.h"
#include "match/SlowMotion.h"

using eng::Vec3;

namespace {

class GoalTest : public ::testing::Test {
protected:
    MatchWorld m;
    GoalDetermine* gd = nullptr;
    eng::Rigidbody* ball = nullptr;
    struct Decision { bool goal; Area area; double at; };
    std::vector<Decision> decisions;
    std::vector<std::string> flow;

    void SetUp() override {
        gd = GoalDetermine::share;
        ball = Shoot::share->_ball.get();
        ball->SetUseGravity(false);
        ball->SetDrag(0);
        GoalDetermine::EventFinishShoot.Add(nullptr, [this](bool g, Area a) {
            decisions.push_back({g, a, eng::Time::time()});
        });
        MatchFlow::SetGoal.Add(nullptr, [this](bool v) { flow.push_back(v ? "Goal=true" : "Goal=false"); });
        MatchFlow::GoalAudio.Add(nullptr, [this] { flow.push_back("GoalAudio"); });
        MatchFlow::MissGoalAudio.Add(nullptr, [this] { flow.push_back("MissGoalAudio"); });
        // No hand-over in these tests: the decision is looked at alone.
        MatchFlow::SuccessCheck.Clear();
    }
    void TearDown() override {
        GoalDetermine::EventFinishShoot.Clear();
        MatchFlow::SetGoal.Clear();
        MatchFlow::GoalAudio.Clear();
        MatchFlow::MissGoalAudio.Clear();
    }
    /// The ball flies through everything (no collider) from `p` with velocity `v`; watching starts.
    void Fly(Vec3 p, Vec3 v) {
        ball->object().GetComponent<eng::SphereCollider>()->SetEnabled(false);
        ball->SetPosition(p);
        ball->SetVelocity(v);
        gd->eventShoot();
    }
};

TEST_F(GoalTest, TheGoalBoxIsStrictOnEveryBound) {
    struct Case { Vec3 at; bool goal; };
    const Case cases[] = {
        {{0, 1, 0.5f}, true},
        {{3.65f, 2.43f, 1.9f}, true},
        {{0, 1, 0.11f}, true},        // on the goal line's z: beyond it
        {{0, 1, 2.0f}, true},         // at the back of the net: still inside
        {{3.66f, 1, 0.5f}, false},    // exactly on the right post's x
        {{-3.66f, 1, 0.5f}, false},   // on the left post's x
        {{0, 2.44f, 0.5f}, false},    // on the bar's y
        {{0, 0, 0.5f}, false},        // on the ground
        {{0, 1, 2.01f}, false},       // behind the net
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
        decisions.clear();
        Fly(c.at, Vec3(0));
        m.Frames(1);
        if (c.goal) {
            ASSERT_EQ(decisions.size(), 1u);
            EXPECT_TRUE(decisions[0].goal);
        } else {
            EXPECT_TRUE(decisions.empty());
            EXPECT_GT(gd->_count1, 0.0f);
        }
        gd->reset();
    }
}

TEST_F(GoalTest, AGoalIsDecidedInTheFrameTheBallCrossesTheLineAndOnlyOnce) {
    Fly({0, 1, -2}, {0, 0, 10});
    ASSERT_TRUE(m.RunUntil([&] { return !decisions.empty(); }, 1));
    EXPECT_GE(ball->position().z, 0.11f);
    EXPECT_LT(ball->position().z, 0.11f + 10 * MatchWorld::kDt + 1e-3f);
    EXPECT_TRUE(decisions[0].goal);
    EXPECT_EQ(decisions[0].area, Area::Normal);
    EXPECT_EQ(flow, (std::vector<std::string>{"Goal=true", "GoalAudio"}));
    EXPECT_EQ(m.Count("GOallllllllllllllllllllll"), 1u);
    m.Frames(120);
    EXPECT_EQ(decisions.size(), 1u) << "decided once";
}

TEST_F(GoalTest, BeyondTheLineOutsideTheBoxIsAGoalIfItGetsInBeforeASecond) {
    Fly({0, 3, 0.5f}, {0, -1, 0}); // over the bar, coming down inside the net
    ASSERT_TRUE(m.RunUntil([&] { return !decisions.empty(); }, 2));
    EXPECT_TRUE(decisions[0].goal);
    EXPECT_GT(decisions[0].at, 0.5) << "it spent more than half a second over the bar first";
    EXPECT_EQ(gd->_count1, 0.0f) << "cleared by the goal";
}

TEST_F(GoalTest, BeyondTheLineOutsideTheBoxForMoreThanASecondIsAMiss) {
    Fly({5, 1, 0.5f}, {0, 0, 0.5f});
    m.Frames(60); // exactly 1 s: not more than 1 s yet
    EXPECT_TRUE(decisions.empty());
    m.Frames(2);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_FALSE(decisions[0].goal);
    EXPECT_EQ(decisions[0].area, Area::None);
    EXPECT_EQ(flow, (std::vector<std::string>{"MissGoalAudio"}));
}

TEST_F(GoalTest, AShotFlyingWideIsAMissASecondLaterBeforeTheLine) {
    Fly({11, 1, -15}, {3, 0, 5});
    ASSERT_TRUE(m.RunUntil([&] { return !decisions.empty(); }, 3));
    EXPECT_FALSE(decisions[0].goal);
    EXPECT_NEAR(decisions[0].at, 1.0, 0.05);
    EXPECT_LT(ball->position().z, 0.0f);
}

TEST_F(GoalTest, AStalledOrReturningBallIsAMissAfterASecond) {
    for (Vec3 v : {Vec3(0), Vec3(0, 0, -2)}) {
        decisions.clear();
        Fly({0, 1, -10}, v);
        m.Frames(58);
        EXPECT_TRUE(decisions.empty());
        m.Frames(5);
        ASSERT_EQ(decisions.size(), 1u);
        EXPECT_FALSE(decisions[0].goal);
    }
}

TEST_F(GoalTest, ASlowBallDriftingInsideTheWideToleranceRunsNoTimerUntilItStalls) {
    Fly({6, 1, -10}, {-0.05f, 0, 1}); // speed^2 ~1: tolerance 4, |x| ~6 but not widening
    m.Frames(180);
    EXPECT_TRUE(decisions.empty());
    EXPECT_EQ(gd->_count3, 0.0f);
    EXPECT_EQ(gd->_distance, 4.0f);
    ball->SetVelocity({0, 0, 0.5f}); // speed^2 0.25: tolerance 0, the timer runs
    ASSERT_TRUE(m.RunUntil([&] { return !decisions.empty(); }, 1.2f));
    EXPECT_FALSE(decisions[0].goal);
}

TEST_F(GoalTest, AtATenthOfTheSpeedEveryTimerTakesTenRealSeconds) {
    SlowMotion::share->SetEnabled(false); // it would put the scale back to 1
    eng::Time::SetTimeScale(0.1f);
    Fly({0, 1, -10}, Vec3(0));
    m.Frames(int(9.8f / MatchWorld::kDt));
    EXPECT_TRUE(decisions.empty());
    m.Frames(int(0.5f / MatchWorld::kDt));
    EXPECT_EQ(decisions.size(), 1u);
    eng::Time::SetTimeScale(1);
}

TEST_F(GoalTest, NoDecisionWhileIdleOrAfterANewTurnStopsWatching) {
    ball->SetPosition({0, 1, 0.5f});
    m.Frames(120);
    EXPECT_TRUE(decisions.empty());
    Fly({0, 1, -10}, Vec3(0));
    gd->_goalCheck = false; // what a new turn does
    m.Frames(120);
    EXPECT_TRUE(decisions.empty());
}

TEST_F(GoalTest, AGoalOffThePostIsMarkedWhereTheBallTouchedIt) {
    gd->hitPole(Area::Left, {9, 9, 9}); // not watching: not stored
    EXPECT_EQ(gd->_poleArea, Area::None);
    ball->SetPosition({-3.57f, 1.2f, -1.5f});
    ball->SetVelocity({0, 0, 12});
    gd->eventShoot();
    ASSERT_TRUE(m.RunUntil([&] { return !decisions.empty(); }, 2));
    ASSERT_TRUE(decisions[0].goal) << "glanced in off the post";
    EXPECT_EQ(gd->_poleArea, Area::Left);
    const Vec3 icon = gd->_goalSuccessIcon->transform().position();
    EXPECT_EQ(icon, gd->_contactPointWithPole);
    EXPECT_NEAR(icon.x, -3.66f, 0.05f);
    EXPECT_NEAR(icon.z, 0.0f, 0.1f);
}

TEST_F(GoalTest, TheGoalEffectsGrowFadeAndFlash) {
    Fly({0, 1, 0.5f}, Vec3(0));
    m.Frames(1);
    auto* icon = gd->_goalSuccessIcon.get();
    auto tint = [&] { return icon->GetComponent<eng::Renderer>()->sharedMaterial()->GetColor("_TintColor").w; };
    auto flash = [&] { return gd->_effectTop->sharedMaterial()->GetColor("_TintColor").w; };
    EXPECT_TRUE(icon->activeSelf());
    EXPECT_TRUE(gd->_effectTop->enabled());
    EXPECT_TRUE(gd->_effectCornerRight->enabled());
    EXPECT_NEAR(flash(), 50.0f / 255, 1e-6f);
    m.Frames(29); // 0.5 s (the tweens also ran in the goal's frame): faded in, half grown
    EXPECT_NEAR(tint(), 1.0f, 0.02f);
    EXPECT_NEAR(icon->transform().localScale().x, 0.75f, 0.01f);
    EXPECT_NEAR(flash(), 50.0f / 255, 1e-6f) << "the flash waits 0.5 s";
    m.Frames(29);
    EXPECT_LT(tint(), 0.05f);
    m.Frames(2); // 1 s: grown and hidden
    EXPECT_FALSE(icon->activeSelf());
    m.Frames(60); // 2 s: flash over
    EXPECT_NEAR(flash(), 0.0f, 1e-6f);
    EXPECT_FALSE(gd->_effectTop->enabled());
    EXPECT_EQ(gd->_matCenter->mainTexture(), gd->_centerNormal);
}

} // namespace
