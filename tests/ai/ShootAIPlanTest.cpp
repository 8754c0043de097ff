// Flight planning of the computer shooter on a bare ball (no keeper, no scene).
#include "engine/animation/Curve.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "match/ShootAI.h"
#include "match/Wall.h"
#include <gtest/gtest.h>
#include <cmath>
#include "tests/support/TestWorld.h"

using eng::Vec3;

namespace {

// Absent and Down are different cases: Absent creates no Wall component and the height table still
// applies, while Down creates one whose _isWall is false, which frees the heights.
enum class WallState { Absent, Down, Up };

// Puts a ShootAI on a ball and gathers what a plan leaves behind: the returned path, the control
// points and limits kept on ai, and the bend sent through an event.
class Shooter {
    support::TestWorld tw_; // first: `world` refers into it

public:
    explicit Shooter(WallState wall = WallState::Absent, uint64_t seed = 3) : tw_(support::TestWorld::Headless(seed)) {
        eng::PhysicsSystem::Ensure(world);
        eng::SceneObject* frame = world.CreateObject("KickFrame");
        eng::SceneObject* ball = world.CreateObject("Ball", frame);
        body = ball->AddComponent<eng::Rigidbody>();
        body->useGravity = false;
        ball->AddComponent<eng::SphereCollider>()->radius = 0.11f;
        ai = ball->AddComponent<ShootAI>();
        ai->_ball = body;
        ai->_ballControlLimit = 6;
        ai->_animationCurve = eng::anim::Curve::Linear(0, 0, 1, 1);
        if (wall != WallState::Absent) wallC = world.CreateObject("Wall")->AddComponent<Wall>();
        // The frame runs before the wall flag is written, so nothing done in it can replace the
        // value the test chose.
        world.Frame(1.0f / 60);
        if (wallC) wallC->_isWall = wall == WallState::Up;
        // The event belongs to the class, not to this ShootAI, and the handler captures this, so
        // its id is kept for the destructor.
        curveId = ShootAI::EventChangeCurveRange.Add(nullptr, [this](float b) { bend = b; });
    }
    // Tests create several shooters in turn; a handler left behind would write to a destroyed one
    // at the next plan.
    ~Shooter() { ShootAI::EventChangeCurveRange.Remove(curveId); }

    std::vector<Vec3> Plan(Direction d, float curve, float difficulty, Vec3 ball) {
        return ai->createPath(d, curve, difficulty, ball);
    }
    // Control points run from the goal to the ball: index 0 is the aim on the goal line, index 1
    // the middle. at() throws if nothing has been planned yet.
    Vec3 Goal() const { return ai->_debugControlPoints.at(0); }
    Vec3 Middle() const { return ai->_debugControlPoints.at(1); }

    eng::World& world = tw_.world();
    eng::Rigidbody* body = nullptr;
    ShootAI* ai = nullptr;
    Wall* wallC = nullptr;
    // NaN until a plan raises the event: comparisons with NaN are false, so a bend that never
    // arrived fails the checks instead of passing as zero.
    float bend = NAN;

private:
    uint64_t curveId = 0;
};

constexpr int kDraws = 300;
const Vec3 kBall20{0, 0.16f, -20};

// The goal-line height bounds the table allows for a middle height `yMid` of `row`.
void ExpectEndWithinRow(const ShootAI::DataShootAI& row, float yMid, float yEnd) {
    // t is 0 at the row's lowest middle height and 1 at its highest, and both end bounds are
    // interpolated by it. A higher middle goes with a lower end: in the row for 20 units the
    // lowest middle, 2.8, needs an end of at least 2.2, while the highest allows at most 1.65. The
    // two middle heights must differ, since t divides by their distance.
    const float t = std::abs(yMid - row._yMid_Min) / std::abs(row._yMid_Max - row._yMid_Min);
    const float lo = eng::Lerp(row._yEnd_Min_When_Mid_Min, row._yEnd_Min_When_Mid_Max, t);
    const float hi = eng::Lerp(row._yEnd_Max_When_Mid_Min, row._yEnd_Max_When_Mid_Max, t);
    EXPECT_GE(yMid, row._yMid_Min - 1e-4f);
    EXPECT_LE(yMid, row._yMid_Max + 1e-4f);
    EXPECT_GE(yEnd, lo - 1e-4f);
    EXPECT_LE(yEnd, hi + 1e-4f);
}

} // namespace

// The inner edge of the aim is 3.3 times the difficulty (0.5 gives 1.65) while the outer edge
// stays at 3.45, so a higher difficulty narrows the range from the inside.
TEST(ShootAIPlan, AimRangeFollowsDifficultyOnTheChosenSide) {
    struct Case { float difficulty; float inner; };
    const Case cases[] = {{0.5f, 1.65f}, {1.0f, 3.3f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        Shooter s;
        for (Direction d : {Direction::Left, Direction::Right}) {
            float lo = 10, hi = -10;
            for (int i = 0; i < kDraws; ++i) {
                s.Plan(d, 0.5f, c.difficulty, kBall20);
                const float x = s.Goal().x;
                // Left aims are negated so that the same positive bounds serve both sides.
                const float side = d == Direction::Right ? x : -x;
                lo = std::min(lo, side);
                hi = std::max(hi, side);
            }
            SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " side " << int(d));
            EXPECT_GE(lo, c.inner - 1e-4f);
            EXPECT_LE(hi, 3.45f + 1e-4f);
            EXPECT_LT(lo, c.inner + 0.2f); // the whole range is used
            EXPECT_GT(hi, 3.45f - 0.2f);
        }
    }
}

TEST(ShootAIPlan, BothSidesAreDrawnForDirectionBoth) {
    Shooter s;
    int left = 0, right = 0;
    for (int i = 0; i < kDraws; ++i) {
        s.Plan(Direction::Both, 0.5f, 0.5f, kBall20);
        (s.Goal().x < 0 ? left : right)++;
    }
    EXPECT_GT(left, kDraws / 4);
    EXPECT_GT(right, kDraws / 4);
}

// The size of the bend lies between 0.95 times the curve level and the whole of the limit for its
// side. With a limit of 3.5 and a curve of 0.5 that is 1.6625 to 3.5.
TEST(ShootAIPlan, BendStaysWithinItsShareOfTheLimitByCurveLevel) {
    struct Case { float curve; float share; };
    for (const Case c : {Case{0, 0}, Case{1, 0.95f}, Case{0.5f, 0.475f}}) {
        Shooter s;
        int neg = 0, pos = 0;
        for (int i = 0; i < kDraws; ++i) {
            s.Plan(Direction::Both, c.curve, 0.5f, kBall20);
            const float b = s.bend;
            const Vec3 g = s.Goal();
            // The middle point sits the bend off the midpoint between the ball and the aim.
            EXPECT_NEAR(s.Middle().x, (kBall20.x + g.x) * 0.5f + b, 1e-4f);
            if (b < 0) {
                ++neg;
                // _maxLeft is negative, so the full limit is the lower bound here and the share
                // the upper one.
                EXPECT_GE(b, s.ai->_maxLeft - 1e-4f);
                EXPECT_LE(b, c.share * s.ai->_maxLeft + 1e-4f);
            } else {
                ++pos;
                EXPECT_LE(b, s.ai->_maxRight + 1e-4f);
                EXPECT_GE(b, c.share * s.ai->_maxRight - 1e-4f);
            }
        }
        EXPECT_GT(neg, kDraws / 4) << "curve " << c.curve;
        EXPECT_GT(pos, kDraws / 4) << "curve " << c.curve;
    }
}

TEST(ShootAIPlan, BendLimitShrinksOnlyOnTheAimedSideForNearKicks) {
    Shooter s; // bend curve: 0 at 16.5 m, 1 at 32 m
    s.Plan(Direction::Right, 0, 1, {0, 0.16f, -16.5f});
    EXPECT_FLOAT_EQ(s.ai->_maxLeft, -3.5f);
    // Difficulty 1 puts the aim at 3.3 or further out, which makes the limit on that side nearly
    // vanish: 3.5 * (1 - 3.3 / 3.4) is about 0.10.
    EXPECT_NEAR(s.ai->_maxRight, eng::Lerp(3.5f, 0, s.Goal().x / 3.4f), 1e-4f);
    EXPECT_LT(s.ai->_maxRight, 0.2f);
    s.Plan(Direction::Left, 0, 1, {0, 0.16f, -16.5f});
    EXPECT_FLOAT_EQ(s.ai->_maxRight, 3.5f);
    EXPECT_GT(s.ai->_maxLeft, -0.2f);
}

TEST(ShootAIPlan, KickFromFortyUnitsUsesTheLastRowFullBendAndAMiddleElevenAhead) {
    Shooter s(WallState::Up);
    const Vec3 ball{0, 0.16f, -40};
    for (int i = 0; i < 50; ++i) {
        s.Plan(Direction::Both, 0.5f, 0.5f, ball);
        EXPECT_FLOAT_EQ(s.ai->_maxLeft, -3.5f);
        EXPECT_FLOAT_EQ(s.ai->_maxRight, 3.5f);
        // -40 + 11 = -29; half the ball's z, the rule for nearer kicks, would give -20.
        EXPECT_FLOAT_EQ(s.Middle().z, -29.0f);
        ExpectEndWithinRow(s.ai->dataShootAI.back(), s.Middle().y, s.Goal().y);
    }
}

TEST(ShootAIPlan, HeightsAtTwentyUnitsLieHalfwayBetweenTheRowsForNineteenAndTwentyOne) {
    Shooter s;
    const ShootAI::DataShootAI r = s.ai->rowAt(20);
    EXPECT_FLOAT_EQ(r._yMid_Min, 2.8f);
    EXPECT_FLOAT_EQ(r._yEnd_Max_When_Mid_Max, 1.65f);
    EXPECT_FLOAT_EQ(r._yEnd_Min_When_Mid_Min, 2.2f);
    // Short of the first row: the first row; beyond the last: the last.
    EXPECT_FLOAT_EQ(s.ai->rowAt(10)._yEnd_Max_When_Mid_Max, 0.76f);
    EXPECT_FLOAT_EQ(s.ai->rowAt(40)._yMid_Min, 3.2f);
    for (int i = 0; i < 50; ++i) {
        s.Plan(Direction::Both, 0.5f, 0.5f, kBall20); // no wall component: the table stands
        ExpectEndWithinRow(r, s.Middle().y, s.Goal().y);
        EXPECT_FLOAT_EQ(s.Middle().z, -10.0f);       // half the ball's z
    }
}

TEST(ShootAIPlan, WallDownFreesTheHeightsAndCentresTheMiddle) {
    const Vec3 ball{3, 0.16f, -28};
    {
        Shooter down(WallState::Down);
        float lowestEnd = 10, highestMid = 0;
        for (int i = 0; i < kDraws; ++i) {
            down.Plan(Direction::Both, 0.5f, 0.5f, ball);
            EXPECT_FLOAT_EQ(down.Middle().z, -14.0f);
            EXPECT_GE(down.Goal().y, 0.145f - 1e-4f);
            EXPECT_LE(down.Goal().y, 2.8f + 1e-4f);
            EXPECT_LE(down.Middle().y, 4.3f + 1e-4f);
            lowestEnd = std::min(lowestEnd, down.Goal().y);
            highestMid = std::max(highestMid, down.Middle().y);
        }
        EXPECT_LT(lowestEnd, 0.5f); // lower than the table allows with a low middle
        EXPECT_LT(highestMid, 4.3f + 1e-4f);
    }
    {
        Shooter up(WallState::Up);
        for (int i = 0; i < 50; ++i) {
            up.Plan(Direction::Both, 0.5f, 0.5f, ball);
            EXPECT_FLOAT_EQ(up.Middle().z, -17.0f); // 11 in front of a ball beyond 22
            // The row goes by the distance over the ground, so the 3 units sideways count: sqrt(9
            // + 784) is about 28.16.
            ExpectEndWithinRow(up.ai->rowAt(std::sqrt(9.0f + 28 * 28)), up.Middle().y, up.Goal().y);
        }
    }
}

// The path is not the whole curve: it opens with the point at z = -3, has no points from there to
// -6, and then runs back towards the ball with z falling at each point.
TEST(ShootAIPlan, PathStartsAtTheCrossingOfMinusThreeThenTheSteeringZoneTowardsTheBall) {
    Shooter s;
    for (const Vec3 ball : {Vec3{0, 0.16f, -12}, Vec3{-9, 0.16f, -25}, Vec3{14, 0.16f, -30}}) {
        const auto path = s.Plan(Direction::Both, 1, 0.5f, ball);
        ASSERT_GE(path.size(), 2u);
        EXPECT_NEAR(path[0].z, -3, 1e-4f);
        for (size_t i = 1; i < path.size(); ++i) {
            EXPECT_LT(path[i].z, -6);
            EXPECT_LT(path[i].z, path[i - 1].z);      // goal end first
            EXPECT_GT(glm::length(path[i] - ball), 1e-3f); // the ball's own spot is dropped
        }
        EXPECT_EQ(s.ai->_debugPath.size(), 12u);
    }
}

TEST(ShootAIPlan, FindPointAtZGivesTheCrossingOrZero) {
    const auto ease = &Interpolate::Linear;
    const std::vector<Vec3> line{{2, 1, 0}, {-2, 3, -10}};
    const Vec3 q = ShootAI::findPointInPathAtZ(ease, line, 10, -3);
    EXPECT_NEAR(q.z, -3, 1e-5f);
    EXPECT_NEAR(q.x, 2 - 4 * 0.3f, 1e-4f);
    EXPECT_NEAR(q.y, 1 + 2 * 0.3f, 1e-4f);
    // The line ends at z = -10, so -20 is not crossed and the zero vector stands for no result.
    EXPECT_EQ(ShootAI::findPointInPathAtZ(ease, line, 10, -20), Vec3(0));
}
