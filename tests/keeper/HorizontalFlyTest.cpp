#include "KeeperFixture.h"
#include "engine/core/Time.h"
#include <cmath>

using eng::Vec3;

TEST_F(KeeperScene, PlansTheSlideFromTheHandReach) {
    struct Case { int level; float direction, tx, deltaX, endX; int move; };
    // Keeper at x = 0; the clone's left hand reaches 1.0 m, its right hand 0.8 m.
    for (const Case& c : {Case{12, 1, 4, 2.1f, 2.1f, -1}, Case{0, 1, 4, 0.5f, 0.5f, -1},
                          Case{12, 1, 0.5f, -0.5f, -0.5f, 0}, Case{12, 0, -2, 1.2f, -1.2f, 1}, Case{12, 0, -1.2f, 0.4f, -0.4f, 0},
                          Case{12, 0, -3.5f, 2.1f, -2.1f, 1}}) {
        kw.level->setLevel(c.level);
        kw.keeper->transform().SetPosition({0, 0, -0.5f});
        kw.clone->nearDistanceLeft = 1.0f;
        kw.clone->nearDistanceRight = 0.8f;
        kw.keeper->_direction = c.direction;
        SetMarker({c.tx, 1, 0});
        kw.fly->calculateFlyingDistance();
        EXPECT_NEAR(kw.fly->deltaX, c.deltaX, 1e-5f) << c.tx;
        EXPECT_NEAR(kw.fly->endX, c.endX, 1e-5f) << c.tx;
        EXPECT_FLOAT_EQ(kw.fly->beginX, 0);
        EXPECT_FLOAT_EQ(kw.fly->_postSaveMoveSpeed, 2 * c.deltaX);
        EXPECT_EQ(animator().GetInteger("move"), c.move) << c.tx;
    }
}

TEST_F(KeeperScene, SlidesDuringTheDiveThenKeepsSlidingAfterIt) {
    kw.level->setLevel(12);
    // 1 s of flight: the keeper plans while idle, then dives.
    Kick({0, 1, -20}, {0, 0, 20}, {3.2f, 1, 0});
    while (!InState("save")) Steps(1);
    const float begin = kw.fly->beginX, end = kw.fly->endX;
    ASSERT_GT(end, begin);
    float lastX = KeeperX();
    while (InState("save")) {
        Steps(1);
        if (!InState("save")) break;
        const float nt = animator().GetCurrentAnimatorStateInfo().normalizedTime;
        EXPECT_NEAR(KeeperX(), eng::Lerp(begin, end, kw.fly->_curve(nt)), 0.05f);
        EXPECT_GE(KeeperX(), lastX - 1e-5f);
        lastX = KeeperX();
    }
    EXPECT_NEAR(lastX, end, 0.05f);
    // The after-dive slide: same way, at 2 x deltaX m/s, for one second, then the kick is over.
    // ("move" keeps its last value during and after the dive; the side steps are held still
    // here to measure the slide alone.)
    kw.rootMotion->_shouldMove = false;
    Steps(1);
    EXPECT_TRUE(kw.fly->justFinishSaving || kw.fly->_postSaveMoveDurationDeltaTime > 0);
    const float start = KeeperX();
    const float speed = kw.fly->_postSaveMoveSpeed;
    int frames = 0;
    while (InState("save end")) { // getting up: nothing re-plans the slide
        Steps(1);
        ++frames;
    }
    EXPECT_NEAR(KeeperX() - start, speed * frames * kStep, speed * 2 * kStep + 1e-3f);
    EXPECT_GT(KeeperX() - start, 0.5f);
    Steps(int(1.0f / kStep));
    EXPECT_FALSE(kw.fly->justFinishSaving);
    EXPECT_FALSE(kw.fly->_isShoot); // the slide's end is the end of the kick for this component
}

TEST_F(KeeperScene, MarkerWithinReachSlidesAway) {
    kw.level->setLevel(12);
    const float tx = 0.9f;
    Kick({0, 1, -20}, {0, 0, 20}, {tx, 1.5f, 0});
    while (!InState("save")) Steps(1);
    EXPECT_LT(kw.fly->deltaX, 0);
    EXPECT_LT(kw.fly->endX, kw.fly->beginX);
    while (InState("save")) Steps(1);
    const float after = KeeperX();
    Steps(30);
    EXPECT_LT(KeeperX(), after); // the after-dive slide goes the same way
}

TEST_F(KeeperScene, CentreDiveNeitherSlidesNorSlidesAfter) {
    kw.level->setLevel(12);
    Kick({0, 1, -4}, {0, 0, 20}, {0.2f, 1, 0});
    Steps(2);
    ASSERT_TRUE(InState("save center"));
    const float x = KeeperX();
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        EXPECT_FALSE(kw.fly->justFinishSaving);
    }
    EXPECT_FLOAT_EQ(KeeperX(), x);
}

TEST_F(KeeperScene, SaveInterruptedByIdleHasNoAfterDiveSlide) {
    kw.level->setLevel(12);
    Kick({0, 1, -8}, {0, 0, 20}, {3, 1, 0});
    while (!InState("save")) Steps(1);
    Steps(5);
    animator().Play("idle");
    for (int i = 0; i < 30; ++i) {
        Steps(1);
        EXPECT_FALSE(kw.fly->justFinishSaving);
    }
}

TEST_F(KeeperScene, ComputerKeeperCannotWanderBetweenKicks) {
    kw.fly->IsAIControl(true);
    animator().SetInteger("move", 1);
    Steps(1);
    EXPECT_EQ(animator().GetInteger("move"), 0);
    // A human keeper stops stepping once no finger is down.
    kw.fly->IsAIControl(false);
    kw.fly->MoveGKToLeft();
    EXPECT_EQ(animator().GetInteger("move"), -1);
    Steps(1);
    EXPECT_EQ(animator().GetInteger("move"), 0);
}

TEST_F(KeeperScene, SideStepsMoveAtTheLevelSpeed) {
    kw.fly->SetEnabled(false); // nothing else writes "move"
    struct Case { int level; int move; float speed; };
    for (const Case& c : {Case{0, -1, 0.08f}, Case{12, 1, -1.2f}, Case{6, -1, 0.8f}}) {
        kw.level->setLevel(c.level);
        animator().SetInteger("move", c.move);
        Steps(1);
        const float x0 = KeeperX();
        Steps(125);
        EXPECT_NEAR(KeeperX() - x0, c.speed * 125 * kStep, 0.01f) << c.level;
    }
    kw.rootMotion->_shouldMove = false;
    const float x0 = KeeperX();
    Steps(50);
    EXPECT_FLOAT_EQ(KeeperX(), x0);
}
