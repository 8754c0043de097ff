/*
 * Checks where placeGK stands the keeper for a given ball, and that the end of a kick cuts the
 * keeper off from the marker. The expected spot is tested by its property, equal angles to both
 * posts, instead of by a second copy of the formula.
 */
#include "KeeperFixture.h"
#include <cmath>

using eng::Vec3;

namespace {
// Unsigned angle in radians on the ground plane; neither vector may be zero once its height is
// dropped.
float AngleXZ(Vec3 a, Vec3 b) {
    a.y = b.y = 0;
    return std::acos(glm::dot(glm::normalize(a), glm::normalize(b)));
}
} // namespace

TEST_F(KeeperScene, PlacedOnTheBisectorOfThePosts) {
    auto* gd = world.CreateObject("GoalDetermine")->AddComponent<GoalDetermine>();
    gd->_poleLeft = poleLeft;
    gd->_poleRight = poleRight;

    ballBody->SetPosition({0, 0.11f, -20});
    kw.keeper->reset();
    Vec3 k = kw.keeper->transform().position();
    EXPECT_NEAR(k.x, 0, 1e-5f);
    EXPECT_FLOAT_EQ(k.y, 0);
    EXPECT_FLOAT_EQ(k.z, -0.5f);
    EXPECT_TRUE(Logged("<color=#c3ff44>Place GK Pos = (0.00, 0.00, -0.50)</color>"));

    const Vec3 L = poleLeft->transform().position(), R = poleRight->transform().position();
    for (Vec3 b : {Vec3{-8, 0.11f, -18}, Vec3{12, 0.11f, -9}, Vec3{-2, 0.11f, -30}}) {
        ballBody->SetPosition(b);
        kw.keeper->placeGK();
        k = kw.keeper->transform().position();
        EXPECT_FLOAT_EQ(k.z, -0.5f);
        // Between the goal's centre and the nearer post, on the line that halves the angle.
        EXPECT_LT(std::fabs(k.x), std::fabs(b.x));
        EXPECT_GT(k.x * b.x, 0);
        EXPECT_NEAR(AngleXZ(L - b, k - b), AngleXZ(k - b, R - b), 1e-4f) << b.x;
    }

    // A ball already level with the keeper's plane: the keeper stands at the ball's spot.
    ballBody->SetPosition({1, 0.11f, -0.3f});
    // At z -0.3 the ball is already past the keeper's plane at -0.5, so no point of that plane
    // lies between ball and goal.
    kw.keeper->placeGK();
    k = kw.keeper->transform().position();
    EXPECT_NEAR(k.x, 1, 1e-5f);
    EXPECT_NEAR(k.z, -0.3f, 1e-5f);
    EXPECT_TRUE(std::isfinite(k.x));
}

TEST_F(KeeperScene, KickOverStopsTheKeeperReadingTheBall) {
    Kick({0, 1, -20}, {0, 0, 20}, {2, 1, 0});
    Steps(2);
    GoalDetermine::EventFinishShoot.Raise(true, Area::Normal);
    const float d = kw.keeper->_direction;
    // The marker jumps to the other side after the finish event; a keeper still reading it would
    // change _direction.
    SetMarker({-3, 1, 0});
    Steps(100);
    EXPECT_FLOAT_EQ(kw.keeper->_direction, d);
    EXPECT_FALSE(kw.keeper->_isJumped && kw.keeper->isShot);
    EXPECT_FALSE(kw.fly->_isShoot);
}
