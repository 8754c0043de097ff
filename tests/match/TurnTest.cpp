// Turns: the hand-over after a decided kick, RunAfter, DemoShoot::Reset and the
// ball-target marker.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/BallTarget.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/GoalDetermine.h"
#include "match/MatchFlow.h"
#include "match/RunAfter.h"
#include "match/SlowMotion.h"

using eng::Vec2;
using eng::Vec3;

namespace {

// Drives a whole match world through the end of a turn and checks when, and in what order, the
// next one is prepared. The fixture listens to the decision of a kick and to the success check,
// storing the game time of each, so tests compare times instead of counting calls alone. Time
// moves only through m.Frames, at 60 frames per game second, so 90 frames make the 1.5 s delay.
// Later tests exercise RunAfter with bare owners, and a derived fixture turns the ball into a
// straight-flying probe for the target marker.
class TurnTest : public ::testing::Test {
protected:
    MatchWorld m;
    std::vector<double> successChecks;
    // Negative until a decision arrives, which lets DecideMiss tell that the event really fired.
    double decidedAt = -1;
    AutoResetAfterShootFinish* autoReset = nullptr;

    void SetUp() override {
        autoReset = m.world().FindComponent<AutoResetAfterShootFinish>();
        GoalDetermine::EventFinishShoot.Add(nullptr, [this](bool, Area) { decidedAt = eng::Time::time(); });
        MatchFlow::SuccessCheck.Add(nullptr, [this] { successChecks.push_back(eng::Time::time()); });
    }
    // The events belong to their classes, not to the world, and the listeners capture this
    // fixture, so left in place they would be called after it is gone.
    void TearDown() override {
        GoalDetermine::EventFinishShoot.Clear();
        MatchFlow::SuccessCheck.Clear();
    }
    // A kick decided as a miss in the next frame (the ball stalls in front of the goal).
    void DecideMiss() {
        GoalDetermine::share->eventShoot();
        GoalDetermine::share->_count2 = 2;
        m.Frames(1);
        // A failed ASSERT leaves only this helper; the calling test still runs on.
        ASSERT_GE(decidedAt, 0);
    }
};

TEST_F(TurnTest, TheNextTurnIsPrepared1Point5GameSecondsAfterTheDecision) {
    // Taken as a baseline, because the check is on the increase after the decision, not on the
    // total.
    const size_t resetsBefore = m.Count("Reset Ball Pos");
    DecideMiss();
    m.Frames(88); // 1.467 s
    EXPECT_TRUE(successChecks.empty());
    EXPECT_EQ(m.Count("Reset Ball Pos"), resetsBefore);
    m.Frames(2);
    ASSERT_EQ(successChecks.size(), 1u);
    // The hand-over can only land on a frame, hence a tolerance of one frame plus rounding.
    EXPECT_NEAR(successChecks[0] - decidedAt, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(m.Count("Reset Ball Pos"), resetsBefore + 1) << "the in-match flow started the next turn";
    EXPECT_EQ(RunAfter::pendingCount(&autoReset->object()), 0u);
    m.Frames(200);
    EXPECT_EQ(successChecks.size(), 1u) << "one hand-over per decided kick";
    EXPECT_EQ(m.world().Find("RunAfter"), nullptr) << "the task's object is gone";
}

TEST_F(TurnTest, TimeScaleZeroHoldsTheHandOver) {
    DecideMiss();
    m.Frames(30);
    eng::Time::SetTimeScale(0); // a pause panel
    m.Frames(600);
    EXPECT_TRUE(successChecks.empty());
    eng::Time::SetTimeScale(1);
    // 30 frames ran before the pause, so 61 more give 91, just past the 90 needed; the 600 paused
    // frames add nothing.
    m.Frames(61);
    EXPECT_EQ(successChecks.size(), 1u);
}

TEST_F(TurnTest, ATurnPreparedBeforeTheDelayCancelsTheHandOver) {
    DecideMiss();
    m.Frames(30);
    // Shows that the task exists first; otherwise the zero after the new turn would prove nothing.
    EXPECT_EQ(RunAfter::pendingCount(&autoReset->object()), 1u);
    DemoShoot::share->OnClick_NewTurnSamePosition();
    EXPECT_EQ(RunAfter::pendingCount(&autoReset->object()), 0u);
    m.Frames(200);
    EXPECT_TRUE(successChecks.empty());
}

TEST_F(TurnTest, ResetAtTheSameSpotOrARandomOne) {
    Shoot* s = Shoot::share;
    s->reset(-7.3f, -24.1f);
    const float speed = s->_zVelocity;
    m.Frames(20);
    s->_ball->SetVelocity({3, 4, 20}); // a kick in flight
    m.Frames(20);
    DemoShoot::share->Reset(false);
    // The spot is the one given to reset above, with the ball's centre at height 0.16, although
    // the kick has since carried it away.
    EXPECT_NEAR(glm::distance(s->_ball->position(), Vec3(-7.3f, 0.16f, -24.1f)), 0.0f, 1e-5f);
    EXPECT_EQ(s->_ball->velocity(), Vec3(0));
    EXPECT_EQ(s->_zVelocity, speed);
    // Positions are random, so twenty draws are checked against the bounds rather than one against
    // a fixed value.
    for (int i = 0; i < 20; ++i) {
        DemoShoot::share->Reset(true);
        const Vec3 p = s->_ball->position();
        EXPECT_TRUE(p.x >= -15 && p.x <= 15 && p.z >= -30 && p.z <= -10) << p.x << " " << p.z;
    }
}

TEST_F(TurnTest, ResetPlacesTheBallFirstAndTheCameraLast) {
    SlowMotion* sm = SlowMotion::share;
    GoalDetermine* gd = GoalDetermine::share;
    CameraManager* cm = CameraManager::share;
    // Each piece of state starts opposite to what Reset should leave, so the listeners can see
    // which steps have already happened when they are called.
    sm->_slowMotionActive = true;
    gd->_goalCheck = true;
    cm->_isCameraMoving = true;
    eng::Time::SetTimeScale(0.5f);
    std::vector<std::string> order;
    Shoot::EventDidPrepareNewTurn.Add(nullptr, [&] {
        order.push_back("ball");
        EXPECT_TRUE(sm->_slowMotionActive) << "slow motion comes after the ball";
        EXPECT_TRUE(gd->_goalCheck);
    });
    CameraManager::EventReset.Add(nullptr, [&] {
        order.push_back("camera");
        EXPECT_FALSE(sm->_slowMotionActive);
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        EXPECT_FALSE(gd->_goalCheck) << "goal detection stopped before the camera";
    });
    DemoShoot::share->Reset(true);
    EXPECT_EQ(order, (std::vector<std::string>{"ball", "camera"}));
    EXPECT_FALSE(cm->_isCameraMoving);
    // Both listeners hold references to locals of this test and must go before it returns.
    Shoot::EventDidPrepareNewTurn.Clear();
    CameraManager::EventReset.Clear();
}

// ---- RunAfter on its own ----

class Owner : public eng::Component {};

TEST_F(TurnTest, RunAfterRunsOnGameTimeAndCancelsPerOwner) {
    auto* a = m.world().CreateObject("A")->AddComponent<Owner>();
    auto* b = m.world().CreateObject("B")->AddComponent<Owner>();
    std::vector<std::string> ran;
    RunAfter::removeTasks(a); // never scheduled anything: nothing
    RunAfter::runAfter(a, [&] { ran.push_back("a1"); }, 0.5f);
    RunAfter::runAfter(a, [&] { ran.push_back("a2"); }, 0.2f);
    RunAfter::runAfter(b, [&] { ran.push_back("b"); }, 0.3f);
    EXPECT_EQ(RunAfter::pendingCount(a), 2u);
    // 15 frames are 0.25 s: past a2 at 0.2 s, short of b at 0.3 s and a1 at 0.5 s. Tasks thus run
    // by due time, not by the order they were scheduled.
    m.Frames(15);
    EXPECT_EQ(ran, (std::vector<std::string>{"a2"}));
    RunAfter::removeTasks(a);
    RunAfter::removeTasks(a); // twice: nothing more
    // Brings the total to 1.25 s, well past a1's 0.5 s, so its absence comes from the cancel,
    // while b, of another owner, still runs.
    m.Frames(60);
    EXPECT_EQ(ran, (std::vector<std::string>{"a2", "b"}));
    EXPECT_EQ(RunAfter::pendingCount(a), 0u);
}

TEST_F(TurnTest, RunAfterDropsTheTaskOfADestroyedOwner) {
    auto* a = m.world().CreateObject("A")->AddComponent<Owner>();
    bool ran = false;
    RunAfter::runAfter(a, [&] { ran = true; }, 0.2f);
    m.world().Destroy(&a->object());
    // 0.5 s, more than twice the task's delay, so a surviving task would have run.
    m.Frames(30);
    EXPECT_FALSE(ran);
    EXPECT_EQ(m.world().Find("RunAfter"), nullptr);
}

// ---- the ball-target marker ----

class MarkerTest : public TurnTest {
protected:
    BallTarget* bt = nullptr;
    eng::Rigidbody* ball = nullptr;
    // Collider, gravity and drag are switched off so that the velocity set by a test stays
    // constant and the expected crossing point is plain arithmetic. Tracking is then started by
    // calling the shoot handler directly, without a real kick.
    void SetUp() override {
        TurnTest::SetUp();
        bt = BallTarget::share;
        ball = Shoot::share->_ball.get();
        ball->object().GetComponent<eng::SphereCollider>()->SetEnabled(false);
        ball->SetUseGravity(false);
        ball->SetDrag(0);
        bt->event_shoot();
    }
    Vec3 Marker() const { return bt->_ballTarget->transform().position(); }
    // One frame is enough for the marker to be recomputed from the new flight.
    void FlyFrom(Vec3 p, Vec3 v) {
        ball->SetPosition(p);
        ball->SetVelocity(v);
        m.Frames(1);
    }
};

TEST_F(MarkerTest, TheMarkerSitsWhereTheLineOfFlightMeetsTheGoalPlane) {
    struct Case { Vec3 from, vel, marker; };
    // The crossing time is -z / vz: in the first row 20 / 20 = 1 s, giving x = 0 + 1 and y = 0.5 +
    // 0.5. The marker is also limited: the second row would reach y = 6 but is held at 3, and the
    // wide ones would reach x = 20 or -20 but are held at 5 or -5. In the fifth row the time is
    // -0.5 s, and the crossing is still used.
    const Case cases[] = {
        {{0, 0.5f, -20}, {1, 0.5f, 20}, {1, 1, 0}},         // on target
        {{0, 1, -20}, {0, 5, 20}, {0, 3, 0}},               // high over the bar: y 3
        {{0, 1, -20}, {20, 0, 20}, {5, 1, 0}},              // far wide: x 5
        {{0, 1, -20}, {-20, 0, 20}, {-5, 1, 0}},
        {{0, 1, 5}, {0, 0, 10}, {0, 1, 0}},                 // plane behind the ball still counts
        {{2, 1.5f, -20}, {5, 0, 0}, {2, 1.5f, 0}},          // parallel: ball x, y on the plane's z
        {{2, 1.5f, -20}, {0, 0, 0}, {0, 0, 0}},             // at rest: the origin
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vel.x << " " << c.vel.y << " " << c.vel.z);
        FlyFrom(c.from, c.vel);
        // The marker is computed before each physics step, from where the last one left the ball.
        EXPECT_NEAR(glm::distance(Marker(), c.marker), 0.0f, 0.05f) << Marker().x << " " << Marker().y;
        // With constant velocity, stepping back one fixed step recovers where the ball was before
        // the last physics step, which is what _previousPos must hold.
        const Vec3 beforeLastStep = ball->position() - c.vel * eng::Time::fixedDeltaTime();
        EXPECT_NEAR(glm::distance(bt->_previousPos, beforeLastStep), 0.0f, 1e-3f);
    }
    // The resting case left the marker at the origin. If tracking went on, the next flight would
    // move it to x = 5, so x near 0 shows that it stopped.
    bt->shootFinish(true, Area::Normal);
    FlyFrom({0, 1, -20}, {20, 0, 20});
    EXPECT_NEAR(Marker().x, 0.0f, 0.01f) << "tracking stopped with the decision";
}

} // namespace
