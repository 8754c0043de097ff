/*
 * Plays kicks at the keeper and checks how it aims, when and how it dives, how its hand reaches
 * for the marker, and what a touch or a reset changes. A typical test sets the level, calls Kick
 * with the ball's start, its velocity and the marker, advances with Steps, then reads the keeper's
 * fields and the animator. EventBallHitGK belongs to the class, not to one keeper, so tests that
 * add a handler clear it before they end.
 */
#include "KeeperFixture.h"
#include <cmath>

using eng::Vec3;

TEST_F(KeeperScene, ReadsTheMarkerIntoDirectionDistanceAndHeight) {
    // dx is measured from the keeper and y from the ground. Height runs from 0 at 0.3 m to 1 at
    // 1.8 m, so 1.05 gives 0.75 / 1.5 = 0.5, while 2.9 and 0 are held at 1 and 0.
    struct Case { float dx, y, direction, distance, height; };
    for (const Case& c : {Case{0, 0.3f, 0.5f, 0, 0}, Case{0.2f, 1.05f, 0.75f, 0, 0.5f}, Case{-0.4f, 1.8f, 0, 0, 1},
                          Case{1.4f, 2.9f, 1, 0.5f, 1}, Case{-3, 0, 0, 1, 0}}) {
        SetMarker({KeeperX() + c.dx, c.y, 0});
        kw.keeper->evaluateTarget();
        EXPECT_NEAR(kw.keeper->_direction, c.direction, 1e-5f) << c.dx;
        EXPECT_NEAR(kw.keeper->_distance, c.distance, 1e-5f) << c.dx;
        EXPECT_NEAR(kw.keeper->_height, c.height, 1e-5f) << c.y;
    }
}

TEST_F(KeeperScene, DivesWhenTheBallIsOneWindowFromTheMarker) {
    for (int level : {0, 12}) {
        kw.level->setLevel(level);
        // 20 m at 25 m/s is 0.8 s of flight, so the keeper has to wait before it dives.
        Kick({0, 0.5f, -20}, {0, 0, 25}, {2, 1, 0});
        // leftAtDive stays at -1 until a dive is seen; that ends the loop below and tells a
        // missing dive from one with no time left.
        float windowAtDive = 0, leftAtDive = -1;
        for (int i = 0; i < 150 && leftAtDive < 0; ++i) {
            Steps(1);
            if (kw.keeper->_isJumped) {
                windowAtDive = kw.keeper->_jumpDuration;
                leftAtDive = kw.keeper->_timeLeftForBallToReachEndPoint;
            }
        }
        ASSERT_GE(leftAtDive, 0) << "no dive at level " << level;
        // The window comes from the clone's current animation, not the keeper's own: its length
        // times _delayFactor.
        const float cloneLength = kw.clone->object().GetComponent<eng::anim::Animator>()->GetCurrentAnimatorStateInfo().length;
        EXPECT_NEAR(windowAtDive, cloneLength * kw.keeper->_delayFactor, 1e-4f);
        // The first step inside the window: at most one step's flight below it.
        EXPECT_LE(leftAtDive, windowAtDive);
        EXPECT_GT(leftAtDive, windowAtDive - 2 * kStep) << level;
        EXPECT_TRUE(InState("save"));
    }
}

TEST_F(KeeperScene, LateKickStartsPartWayIntoTheDive) {
    kw.level->setLevel(12);
    // 5 m out at 25 m/s: 0.2 s to go, well inside the window at the kick.
    Kick({0, 0.5f, -5}, {0, 0, 25}, {2, 1, 0});
    Steps(1);
    ASSERT_TRUE(kw.keeper->_isJumped);
    const float t = kw.keeper->_timeLeftForBallToReachEndPoint;
    // The part of the window already gone at the kick, scaled by _predictFactor, is where the dive
    // animation starts, so a later kick starts further in.
    EXPECT_NEAR(kw.keeper->_startTime, (kw.keeper->_jumpDuration - t) * kw.keeper->_predictFactor, 1e-5f);
    EXPECT_GT(kw.keeper->_startTime, 0.3f);
}

TEST_F(KeeperScene, NoDiveForABallThatIsNotComing) {
    struct Case { Vec3 from, vel; };
    // Still, moving away, and already past the marker's plane.
    for (const Case& c : {Case{{0, 0.5f, -10}, {0, 0, 0}}, Case{{0, 0.5f, -10}, {0, 0, -10}},
                          Case{{0, 0.5f, 1}, {0, 0, 20}}}) {
        // The marker is off to the side in each case, so only the ball's motion can keep the
        // keeper idle.
        Kick(c.from, c.vel, {2, 1, 0});
        Steps(60);
        EXPECT_FALSE(kw.keeper->isShot);
        EXPECT_TRUE(InState("idle")) << c.from.z << " " << c.vel.z;
        EXPECT_FALSE(kw.keeper->_isJumped);
    }
}

TEST_F(KeeperScene, CentreDiveBelowSixtyCentimetres) {
    kw.level->setLevel(6);
    struct Case { float dx; const char* state; };
    // The cases just inside and just outside 0.6 m, on both sides, pin the limit to the sideways
    // offset from the keeper.
    for (const Case& c : {Case{0, "save center"}, Case{0.59f, "save center"}, Case{-0.59f, "save center"},
                          Case{0.61f, "save"}, Case{-1.5f, "save"}}) {
        // KeeperX() is read again for each case because an earlier dive may have moved the keeper.
        // From 3 m at 25 m/s only 0.12 s is left, so the dive begins in the first step.
        Kick({0, 0.5f, -3}, {0, 0, 25}, {KeeperX() + c.dx, 1, 0});
        Steps(1);
        EXPECT_TRUE(InState(c.state)) << c.dx;
    }
}

TEST_F(KeeperScene, HandsReachForTheMarkerButNotAboveTwoAndAHalfMetres) {
    kw.level->setLevel(12);
    const Vec3 target{1.3f, 1.4f, 0};
    Kick({0, 1.4f, -12}, {0, 0, 18}, target);
    // The closest approach and the highest weight are collected over all steps, so the test does
    // not depend on the frame in which the reach peaks.
    float best = 1e9f;
    float bestWeight = 0;
    // The marker is on the positive x side, where the left hand leads the dive.
    eng::SceneObject* hand = kw.keeper->armLeft.bone3.get();
    ASSERT_TRUE(hand);
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        best = std::min(best, glm::length(hand->transform().position() - target));
        bestWeight = std::max(bestWeight, animator().GetIKPositionWeight(eng::anim::IKGoal::LeftHand));
    }
    EXPECT_LT(best, 0.05f);
    EXPECT_GT(bestWeight, 0.9f);

    // Over the bar: no reach at all.
    Kick({0, 2.6f, -12}, {0, 0, 18}, {1.3f, 2.6f, 0});
    float weight = 0;
    for (int i = 0; i < 120; ++i) {
        Steps(1);
        weight = std::max({weight, kw.keeper->hitWeight, animator().GetIKPositionWeight(eng::anim::IKGoal::LeftHand)});
    }
    EXPECT_EQ(weight, 0);
}

TEST_F(KeeperScene, TouchStopsTheReachAndTheHeight) {
    kw.level->setLevel(12);
    int hits = 0;
    // The handler holds a reference to the local counter, so it must be cleared before this test
    // returns.
    GoalKeeper::EventBallHitGK.Add(nullptr, [&] { ++hits; });
    Kick({0, 1, -8}, {0, 0, 20}, {1.3f, 1, 0});
    Steps(10);
    // The contact is made by hand, so the touch comes at a known step and not when the physics
    // finds one.
    eng::Contact touch;
    touch.other = ball;
    kw.keeper->OnContactEnter(touch);
    EXPECT_EQ(hits, 1);
    // The flag reads the other way round from its name: 0 after a touch, 1 while the keeper may
    // still reach.
    EXPECT_EQ(kw.keeper->_isTouchedTheBall, 0);
    const float heightBefore = animator().GetFloat("height");
    // The marker goes up to 2 m after the touch, which would raise the height if the keeper still
    // followed it.
    SetMarker({1.3f, 2.0f, 0});
    Steps(5);
    EXPECT_EQ(kw.keeper->hitWeight, 0);
    EXPECT_FLOAT_EQ(animator().GetFloat("height"), heightBefore);
    // After the kick is over a touch still clears the reach but is not announced.
    GoalDetermine::EventFinishShoot.Raise(false, Area::None);
    // The flag is put back by hand so that the second touch has something to clear.
    kw.keeper->_isTouchedTheBall = 1;
    kw.keeper->OnContactEnter(touch);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(kw.keeper->_isTouchedTheBall, 0);
    // Anything but the ball is ignored; reset restores the reach.
    kw.keeper->reset();
    eng::Contact other;
    other.other = poleLeft;
    kw.keeper->OnContactEnter(other);
    EXPECT_EQ(kw.keeper->_isTouchedTheBall, 1);
    GoalKeeper::EventBallHitGK.Clear();
}

TEST_F(KeeperScene, BallFlyingIntoTheKeeperIsReportedThroughItsBody) {
    kw.level->setLevel(2);
    int hits = 0;
    GoalKeeper::EventBallHitGK.Add(nullptr, [&] { ++hits; });
    const float x = KeeperX();
    // Ball and marker are both in line with the keeper, so the contact comes from the simulation:
    // 6 m at 15 m/s takes 0.4 s.
    Kick({x, 1.2f, -6}, {0, 0, 15}, {x, 1.2f, 0});
    Steps(100);
    // At least one report is asked for, not exactly one, so repeated contacts with the body do not
    // fail the test.
    EXPECT_GE(hits, 1);
    EXPECT_EQ(kw.keeper->_isTouchedTheBall, 0);
    GoalKeeper::EventBallHitGK.Clear();
}

TEST_F(KeeperScene, ParametersFreezeOnceTheBallReachesTheGoalPlane) {
    Kick({0, 1, -2}, {0, 0, 5}, {1.5f, 1, 0});
    Steps(2);
    // The ball is put just past the goal plane at z = 0; moving the marker to the other side
    // afterwards must leave the distance as it was.
    ballBody->SetPosition({0, 1, 0.1f});
    const float d = animator().GetFloat("distance");
    SetMarker({-2.5f, 0.5f, 0});
    Steps(3);
    EXPECT_FLOAT_EQ(animator().GetFloat("distance"), d);
}

TEST_F(KeeperScene, ResetDuringADiveGoesBackToIdle) {
    kw.level->setLevel(12);
    Kick({0, 1, -4}, {0, 0, 25}, {2, 1, 0});
    Steps(5);
    ASSERT_TRUE(InState("save"));
    kw.keeper->reset();
    // No step is run after the reset, so the return to idle has to take effect within the call.
    EXPECT_TRUE(InState("idle"));
    // The reset leaves _isJumped set, so an idle keeper does not imply that this flag is false.
    EXPECT_TRUE(kw.keeper->_isJumped);
    EXPECT_EQ(kw.keeper->_isTouchedTheBall, 1);
}
