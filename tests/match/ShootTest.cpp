// The kick: placement, launch from a swipe, steering and its limit, contacts.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "match/CameraManager.h"
#include "match/DemoShoot.h"
#include "match/FloatText.h"
#include "match/GoalDetermine.h"
#include "match/GoalKeeper.h"
#include "match/SoundManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "tests/support/TestWorld.h"

using eng::Vec2;
using eng::Vec3;

namespace {

// Places the ball and the cameras for it, as a new turn does.
void Place(float x, float z) {
    Shoot::share->reset(x, z);
    CameraManager::share->reset();
}

TEST(ShootPlacement, SpeedAndKickFrameFollowTheSpot) {
    MatchWorld m;
    struct Case { float x, z, speed, frameYaw; };
    const Case cases[] = {
        {0, -20, 24, 0},
        {-15, -30, 30, 26.565f},   // 33.5 m away: clamped to the top speed
        {0, -10, 18, 0},
        {0, -22, 25.2f, 0},
        {0, -35, 30, 0},
        {12, -16, 24, -36.87f},    // 20 m away, to the right of the goal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        float announced = -1;
        int prepared = 0;
        auto id1 = Shoot::EventChangeSpeedZ.Add(nullptr, [&](float v) { announced = v; });
        auto id2 = Shoot::EventDidPrepareNewTurn.Add(nullptr, [&] { ++prepared; });
        Shoot::share->reset(c.x, c.z);
        Shoot::EventChangeSpeedZ.Remove(id1);
        Shoot::EventDidPrepareNewTurn.Remove(id2);
        Shoot* s = Shoot::share;
        EXPECT_NEAR(s->_zVelocity, c.speed, 1e-4f);
        EXPECT_EQ(announced, s->_zVelocity);
        EXPECT_EQ(prepared, 1);
        EXPECT_NEAR(glm::distance(s->_ball->position(), Vec3(c.x, 0.16f, c.z)), 0.0f, 1e-5f);
        // The kick frame's +z points from the ball to the goal's centre.
        const Vec3 fwd = s->_ballParent->forward();
        EXPECT_NEAR(glm::dot(fwd, glm::normalize(Vec3(-c.x, 0, -c.z))), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), c.frameYaw, 1e-2f);
        EXPECT_TRUE(s->_isShooting);
        EXPECT_FALSE(s->_isShoot);
        EXPECT_TRUE(s->_canControlBall);
        EXPECT_EQ(m.Count(fmt::format("<color=#c3ff55>Reset Ball Pos, x = {}, z = {}</color>", FloatText(c.x), FloatText(c.z))), 1u);
    }
}

TEST(ShootPlacement, RandomSpotsStayInTheirRanges) {
    MatchWorld m;
    for (int i = 0; i < 200; ++i) {
        Shoot::share->reset();
        const Vec3 p = Shoot::share->_ball->position();
        ASSERT_GE(p.x, -15.0f);
        ASSERT_LE(p.x, 15.0f);
        ASSERT_GE(p.z, -30.0f);
        ASSERT_LE(p.z, -10.0f);
    }
}

TEST(ShootPlacement, TheTrailHidesAtPlacementAndShowsAfterATenthOfASecond) {
    MatchWorld m;
    Shoot::share->reset(0, -20);
    EXPECT_EQ(Shoot::share->_effect->time, 0.0f);
    m.Frames(5);
    EXPECT_EQ(Shoot::share->_effect->time, 0.0f);
    m.Frames(2);
    EXPECT_EQ(Shoot::share->_effect->time, 1.0f);
}

TEST(ShootFactors, FollowTheScreenSize) {
    support::TestWorld::Options o;
    o.config.screenWidth = 1080;
    o.config.screenHeight = 1920;
    support::TestWorld t(o);
    eng::World& w = t.world();
    const std::vector<std::string>& log = t.log.lines;
    RegisterShootWallScene(w);
    w.LoadSceneNow("2.ShootWall");
    w.Frame(1.0f / 60);
    Shoot* s = Shoot::share;
    EXPECT_NEAR(s->factorUp, 0.0085f, 1e-7f);
    EXPECT_NEAR(s->factorDown, 0.003f, 1e-7f);
    EXPECT_NEAR(s->factorLeftRight, 0.013926f, 1e-6f);
    EXPECT_FLOAT_EQ(s->minDistance, 200);
    auto line = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Orientation", 0) == 0; });
    ASSERT_NE(line, log.end());
    EXPECT_EQ(*line, "Orientation : Portrait\t Screen height = 1920\t Screen width = 1080\t factorUp = 0.0085"
                           "\t factorDown = 0.003\t factorLeftRight = 0.01392593\t minDistance = 200");
    // A rotation changes the height: the factors follow and the cameras are placed again.
    int resets = 0;
    CameraManager::EventReset.Add(nullptr, [&] { ++resets; });
    eng::Screen::SetOrientation(eng::Orientation::Landscape);
    w.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(s->screenHeight, 1080);
    EXPECT_NEAR(s->factorUp, 16.32f / 1080, 1e-7f);
    EXPECT_EQ(resets, 1);
    CameraManager::EventReset.Clear();
}

class KickTest : public ::testing::Test {
protected:
    MatchWorld m;
    Shoot* s = nullptr;
    int shots = 0;
    void SetUp() override {
        Place(0, -20);
        m.Frames(30); // the ball settles on the pitch
        s = Shoot::share;
        Shoot::EventShoot.Add(nullptr, [this] { ++shots; });
    }
    void TearDown() override { Shoot::EventShoot.Clear(); }
    /// Kick frame velocity of the ball.
    Vec3 LocalVelocity() const { return s->_ballParent->InverseTransformDirection(s->_ball->velocity()); }
};

TEST_F(KickTest, AnUpwardSwipeFromBelowTheBallLaunchesOnceItLeavesTheBall) {
    const Vec2 ball = m.BallOnScreen();
    const Vec2 start{ball.x, ball.y - 100};
    m.Down(start);
    m.Frames(1);
    // Up to the ball: beyond minDistance but over the ball, nothing happens.
    m.Move({ball.x, ball.y + 10});
    m.Frames(1);
    ASSERT_GE(110, s->minDistance);
    EXPECT_FALSE(s->_isShoot);
    EXPECT_EQ(shots, 0);
    EXPECT_TRUE(s->_hit.object && s->_hit.object->CompareTag("Ball")) << "the ray did hit the ball";
    // Just beyond the ball: the ray hits the pitch and the ball leaves.
    const Vec2 launchAt{ball.x + 3, ball.y + 90};
    const Vec3 spot = s->_ball->position();
    m.Move(launchAt);
    m.Frames(1);
    ASSERT_TRUE(s->_isShoot);
    EXPECT_EQ(shots, 1);
    // Launch speeds, in the kick frame: forward = the turn's speed, up from the swipe height,
    // sideways from the point under the finger.
    const float dirY = launchAt.y - start.y;
    const Vec3 p = s->_hit.point;
    const Vec3 n = glm::normalize(s->_ballParent->InverseTransformDirection(Vec3(p.x, 0, p.z) - spot));
    const float k = n.x / n.z;
    const Vec3 v = LocalVelocity();
    EXPECT_NEAR(v.z, 24, 1e-3f);
    EXPECT_NEAR(v.y, dirY * s->factorUp, 0.2f); // one step of gravity and drag since the launch
    EXPECT_NEAR(v.x, 24 * k, 0.05f);
    EXPECT_GT(v.x, 0) << "finger to the right of the ball";
    EXPECT_NEAR(s->_ball->angularVelocity().y, 24 * k, 0.5f);
    // Later moves steer; they never launch again.
    m.Move({launchAt.x, launchAt.y + 10});
    m.Frames(3);
    EXPECT_EQ(shots, 1);
}

TEST_F(KickTest, SwipesDownOrSidewaysNeverLaunch) {
    const Vec2 ball = m.BallOnScreen();
    const Vec2 start{ball.x, ball.y + 150};
    for (Vec2 dir : {Vec2(0, -1), Vec2(1, 0), Vec2(-1, 0), Vec2(1, -0.2f)}) {
        m.Down(start);
        m.Frames(1);
        for (int i = 1; i <= 40; ++i) {
            m.Move(start + dir * float(i * 10));
            m.Frames(1);
        }
        m.Up();
        m.Frames(1);
    }
    EXPECT_FALSE(s->_isShoot);
    EXPECT_EQ(shots, 0);
}

TEST_F(KickTest, AShortSwipeWaitsForMinDistance) {
    const Vec2 ball = m.BallOnScreen();
    const Vec2 start{ball.x + 100, ball.y + 50}; // beside the ball: every ray hits the pitch
    m.Down(start);
    m.Frames(1);
    m.Move({start.x, start.y + s->minDistance - 1});
    m.Frames(1);
    EXPECT_FALSE(s->_isShoot);
    m.Move({start.x, start.y + s->minDistance});
    m.Frames(1);
    EXPECT_TRUE(s->_isShoot);
}

TEST_F(KickTest, SteeringWorksUntilTheLimitAndNeverAfter) {
    const Vec2 ball = m.BallOnScreen();
    m.Down({ball.x, ball.y - 60});
    m.Frames(1);
    m.Move({ball.x, ball.y + 90});
    m.Frames(1);
    ASSERT_TRUE(s->_isShoot);
    // Sideways steering while far from the goal.
    const float before = LocalVelocity().x;
    m.Move({ball.x + 50, ball.y + 90});
    m.Frames(1);
    EXPECT_NEAR(LocalVelocity().x - before, 50 * s->factorLeftRight * s->factorLeftRightMultiply, 0.02f);
    // Fly past the limit, then steer hard: nothing changes the sideways speed.
    ASSERT_TRUE(m.RunUntil([&] { return s->_ball->position().z >= -s->_ballControlLimit; }, 3));
    m.Move({ball.x + 60, ball.y + 90});
    m.Frames(1);
    EXPECT_FALSE(s->_canControlBall);
    const Vec3 held = LocalVelocity();
    m.Move({ball.x + 400, ball.y + 300});
    m.Frames(1);
    m.Up();
    m.Frames(1);
    m.Down({100, 100});
    m.Frames(1);
    m.Move({400, 500});
    m.Frames(1);
    EXPECT_NEAR(LocalVelocity().x, held.x, 0.05f);
}

TEST_F(KickTest, TheForwardSpeedIsHeldUntilTheNetStopsTheTurn) {
    // The keeper stands aside: this kick is about the net, and a keeper may save it.
    GoalKeeper::share->object().SetActive(false);
    const Vec2 ball = m.BallOnScreen();
    m.Down({ball.x, ball.y - 60});
    m.Frames(1);
    m.Move({ball.x, ball.y + 90});
    m.Frames(1);
    m.Up();
    ASSERT_TRUE(s->_isShoot);
    int contacts = 0;
    std::string lastTag;
    Shoot::EventBallContact.Add(nullptr, [&](const eng::Contact& c) {
        ++contacts;
        lastTag = c.other ? c.other->tag() : "";
    });
    // Bounces on the pitch keep the turn live and the forward speed held.
    ASSERT_TRUE(m.RunUntil([&] { return contacts > 0; }, 2));
    EXPECT_EQ(lastTag, "Untagged");
    EXPECT_TRUE(s->_isShooting);
    m.Frames(2);
    EXPECT_NEAR(LocalVelocity().z, 24, 1e-3f);
    // The ball reaches the net: speed cut to a third and no longer held.
    Vec3 atNet(0);
    Shoot::EventBallContact.Add(nullptr, [&](const eng::Contact& c) {
        if (c.other && c.other->CompareTag("Net") && atNet == Vec3(0)) atNet = s->_ball->velocity();
    });
    ASSERT_TRUE(m.RunUntil([&] { return atNet != Vec3(0); }, 3));
    EXPECT_FALSE(s->_isShooting);
    EXPECT_LT(glm::length(atNet), 24.0f / 3 + 1);
    m.Frames(1);
    EXPECT_LT(s->_ball->velocity().z, 12.0f);
    Shoot::EventBallContact.Clear();
}

TEST_F(KickTest, VerticalSteeringLiftsWithFactorUpAndDipsWithFactorDown) {
    const Vec2 ball = m.BallOnScreen();
    m.Down({ball.x, ball.y - 60});
    m.Frames(1);
    Vec2 at{ball.x, ball.y + 90};
    m.Move(at);
    m.Frames(1);
    ASSERT_TRUE(s->_isShoot);
    // Gravity and drag alone over one frame, then the same frame with a move up or down.
    auto change = [&](float dy) {
        const float before = LocalVelocity().y;
        if (dy != 0) {
            at.y += dy;
            m.Move(at);
        }
        m.Frames(1, 0.016f); // two physics steps in every frame
        return LocalVelocity().y - before;
    };
    const float fall = change(0);
    EXPECT_NEAR(change(40) - fall, 40 * s->factorUp, 0.02f);
    EXPECT_NEAR(change(-40) - fall, -40 * s->factorDown, 0.02f);
    EXPECT_GT(s->factorUp, s->factorDown * 2) << "a lift is stronger than a dip";
}

// A ball launched straight ahead from (0, -20) that meets a block tagged `tag` 3 m on.
struct ContactCase { const char* tag; bool endsTurn; };
TEST(KickContacts, PlayersObstaclesWallsAndTheNetEndTheTurnTheGroundDoesNot) {
    for (const ContactCase c : {ContactCase{"Player", true}, ContactCase{"Obstacle", true},
                                ContactCase{"Wall", true}, ContactCase{"Net", true}, ContactCase{"Untagged", false}}) {
        SCOPED_TRACE(c.tag);
        MatchWorld m;
        Place(0, -20);
        m.Frames(30);
        Shoot* s = Shoot::share;
        eng::SceneObject* block = m.world().CreateObject("Block");
        block->SetTag(c.tag);
        block->transform().SetPosition({0, 1, -17});
        block->AddComponent<eng::BoxCollider>()->size = {3, 2, 0.3f};
        bool touched = false;
        Shoot::EventBallContact.Add(nullptr, [&](const eng::Contact& ct) { touched |= ct.other.get() == block; });
        const Vec2 ball = m.BallOnScreen();
        m.Down({ball.x, ball.y - 60});
        m.Frames(1);
        m.Move({ball.x, ball.y + 90});
        m.Frames(1);
        ASSERT_TRUE(s->_isShoot);
        ASSERT_TRUE(m.RunUntil([&] { return touched; }, 1));
        EXPECT_EQ(s->_isShooting, !c.endsTurn);
        m.Frames(20);
        const float forward = s->_ballParent->InverseTransformDirection(s->_ball->velocity()).z;
        if (c.endsTurn) EXPECT_LT(forward, 0) << "bounced back: the forward speed is no longer held";
        else EXPECT_NEAR(forward, 24, 1e-3f);
        Shoot::EventBallContact.Clear();
    }
}

// The frame is an obstacle: a ball driven into a post or the bar stops taking input,
// bounces off at once (its forward speed is not pressed against the frame), rings the bar
// sound once and leaves the keeper's hands without reach for the rest of the kick.
TEST(KickContacts, ABallIntoThePostOrTheBarBouncesOffOnce) {
    struct Case { const char* part; Vec3 start; Vec3 velocity; };
    const Case cases[] = {
        {"PoleLeft", {0, 0.5f, -10}, {-0.39f * 18, 0, 18}},  // rolls into the left post
        {"Crossbar", {0, 3.05f, -6}, {0, 0, 18}},            // falls onto the bar on its way in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        MatchWorld m;
        Place(c.start.x, c.start.z);
        m.Frames(2);
        Shoot* s = Shoot::share;
        ASSERT_EQ(GoalKeeper::share->_isTouchedTheBall, 1);
        eng::SceneObject* frame = m.world().Find(c.part);
        ASSERT_NE(frame, nullptr);
        int hits = 0;
        Shoot::EventBallContact.Add(nullptr, [&](const eng::Contact& ct) { hits += ct.other.get() == frame; });
        // The kick as the launch leaves it: launched, the forward speed held.
        s->_ball->SetPosition(c.start);
        s->_ball->SetVelocity(c.velocity);
        s->_isShoot = true;
        ASSERT_TRUE(m.RunUntil([&] { return hits > 0; }, 2));
        EXPECT_FALSE(s->_isShooting) << "the turn stops taking input";
        EXPECT_EQ(GoalKeeper::share->_isTouchedTheBall, 0) << "no hand reach after the frame";
        eng::SceneObject* bar = SoundManager::share->soundSFX[SOUND_NAME::Ball_Hit_Bar].get();
        ASSERT_NE(bar, nullptr) << "the bar sound played";
        m.Frames(60);
        EXPECT_LE(hits, 3) << "pinned against the frame";
        EXPECT_LE(bar->GetComponent<eng::AudioSource>()->startCount(), 3);
        EXPECT_LT(s->_ball->velocity().z, 0.5f) << "off the frame, not pressed into it";
        Shoot::EventBallContact.Clear();
    }
}

TEST_F(KickTest, TouchIsIgnoredWhenDisabledOrInTheTutorial) {
    const Vec2 ball = m.BallOnScreen();
    s->_isInTutorial = true;
    m.Swipe({ball.x, ball.y - 60}, {ball.x, ball.y + 200}, 10);
    EXPECT_FALSE(s->_isShoot);
    s->_isInTutorial = false;
    s->disableTouch();
    EXPECT_TRUE(s->_enableTouch) << "cleared at the end of the frame";
    m.Frames(1);
    EXPECT_FALSE(s->_enableTouch);
    m.Swipe({ball.x, ball.y - 60}, {ball.x, ball.y + 200}, 10);
    EXPECT_FALSE(s->_isShoot);
    s->enableTouch();
    m.Swipe({ball.x, ball.y - 60}, {ball.x, ball.y + 200}, 10);
    EXPECT_TRUE(s->_isShoot);
}

TEST(ShootDeterminism, TheSameSeedAndSwipeGiveTheSameBallPath) {
    auto run = [] {
        MatchWorld m(42);
        m.Frames(30);
        const Vec2 ball = m.BallOnScreen();
        m.Swipe({ball.x, ball.y - 60}, {ball.x + 40, ball.y + 250}, 12);
        std::vector<Vec3> path;
        for (int i = 0; i < 120; ++i) {
            m.Frames(1);
            path.push_back(Shoot::share->_ball->position());
        }
        return std::make_pair(path, m.log);
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

} // namespace

// The ball's shadow reads its height: as it lands it is small and dark, in the air wider and
// fainter (the same shade spread wider), never below its size at rest nor without end.
TEST(BallShadow, SmallAndDarkOnTheGroundWiderAndFainterInTheAir) {
    const BallShadowSpread rest = BallShadowAt(0), below = BallShadowAt(-0.05f);
    EXPECT_FLOAT_EQ(rest.scale, 1);
    EXPECT_FLOAT_EQ(rest.darkness, 1);
    EXPECT_FLOAT_EQ(below.scale, 1) << "a ball pressed into the grass";
    BallShadowSpread last = rest;
    for (float h : {0.3f, 1.f, 2.f, 3.f}) {
        const BallShadowSpread s = BallShadowAt(h);
        EXPECT_GT(s.scale, last.scale) << h << " m up";
        EXPECT_LT(s.darkness, last.darkness) << h << " m up";
        EXPECT_NEAR(s.darkness * s.scale * s.scale, 1, 1e-4) << "the shade is spread, not lost";
        last = s;
    }
    EXPECT_LE(BallShadowAt(40).scale, 3) << "a ball far up still has a shadow of its size";
}
