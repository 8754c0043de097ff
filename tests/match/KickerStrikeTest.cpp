// The footballer's strike meets the ball: whatever the swipe (fast or slow, to the
// left or the right), his boot is at the ball on the frame it is launched, and his
// run-up started when the finger went down.  He stands at the ball as a free-kick
// taker does, gives up a strike when the finger is lifted before the launch, and
// changes nothing in play.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "match/CameraManager.h"
#include "match/KickerFigure.h"
#include "match/ShootAI.h"
#include <functional>

using eng::Vec2;
using eng::Vec3;

namespace {

eng::SceneObject* Below(eng::SceneObject* root, const std::string& name) {
    eng::Transform* t = root ? root->transform().FindBelow(name) : nullptr;
    return t ? &t->object() : nullptr;
}

struct Kicker {
    eng::SceneObject* figure = nullptr;
    KickerFigure* kicker = nullptr;
    eng::SceneObject* boot = nullptr; // the right boot: his kicking foot

    explicit Kicker(MatchWorld& m) {
        figure = m.world().FindIncludingInactive("Kicker");
        if (!figure) return;
        kicker = figure->GetComponent<KickerFigure>();
        if (eng::SceneObject* foot = Below(figure, "foot_r")) boot = Below(foot, "Boot");
    }
    bool ok() const { return kicker && boot; }
    Vec3 Boot() const { return boot->transform().position(); }
};

void Place(float x, float z) {
    Shoot::share->reset(x, z);
    CameraManager::share->reset();
}

// Presses at `from`, then moves one step a frame along to `to` until the ball leaves; the
// moves that took (-1: no launch).  `afterDown` runs at the end of the touch-down frame.
int SwipeToLaunch(MatchWorld& m, Vec2 from, Vec2 to, int frames, const std::function<void()>& afterDown = {}) {
    m.Down(from);
    m.Frames(1);
    if (afterDown) afterDown();
    for (int i = 1; i <= frames; ++i) {
        m.Move(from + (to - from) * (float(i) / float(frames)));
        m.Frames(1);
        if (Shoot::share->_isShoot) return i;
    }
    return -1;
}

struct Swipe {
    const char* name;
    Vec2 from, to; // screen pixels from the ball's centre
    int frames;    // one move per frame, at 60 frames a second
};

} // namespace

TEST(KickerStrike, TheBootMeetsTheBallOnTheLaunchFrame) {
    const Swipe swipes[] = {
        {"fast", {0, -40}, {0, 360}, 3},      // launched on the first move
        {"quick", {0, -40}, {10, 260}, 8},
        {"slow", {0, -40}, {0, 200}, 50},     // the ball leaves after about half a second
        {"left", {0, -40}, {-200, 250}, 10},
        {"right", {0, -40}, {200, 250}, 10},
        {"very slow, to the right", {0, -40}, {60, 160}, 90},
    };
    const Vec2 spots[] = {{0, -20}, {-9, -15}, {12, -26}};
    for (const Vec2 spot : spots)
        for (const Swipe& s : swipes) {
            SCOPED_TRACE(testing::Message() << s.name << " swipe, ball at " << spot.x << ", " << spot.y);
            MatchWorld m;
            Place(spot.x, spot.y);
            m.Frames(30); // the ball settles on the grass
            Kicker k(m);
            ASSERT_TRUE(k.ok());
            const Vec2 ball = m.BallOnScreen();

            uint64_t downFrame = 0;
            const int moves = SwipeToLaunch(m, ball + s.from, ball + s.to, s.frames, [&] {
                downFrame = eng::Time::frameCount();
                EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::RunUp) << "the run-up starts at touch-down";
            });
            ASSERT_GT(moves, 0) << "the swipe did not launch the ball";
            // The skeleton as it stands at the end of the launch frame.
            const Vec3 ballNow = Shoot::share->_ball->position();
            EXPECT_LT(glm::distance(k.Boot(), ballNow), 0.15f);
            EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Strike);
            EXPECT_NEAR(k.kicker->strikeTime(), k.kicker->contactTime, 1e-5f);
            EXPECT_TRUE(k.kicker->ranUp());
            EXPECT_EQ(k.kicker->runUpFrame(), downFrame) << "the run-up began at touch-down";
            EXPECT_EQ(k.kicker->launchFrame(), eng::Time::frameCount());

            // He follows through in view of the camera, and comes to rest.
            m.Up();
            eng::Camera* cam = CameraManager::share->_cameraMainComponent.get();
            eng::SceneObject* chest = Below(k.figure, "chest");
            ASSERT_TRUE(cam && chest);
            for (int f = 0; f < 18; ++f) { // 0.3 s
                m.Frames(1);
                const Vec3 on = cam->WorldToScreenPoint(chest->transform().position());
                EXPECT_GT(on.z, 0);
                EXPECT_TRUE(on.x >= 0 && on.x <= 540 && on.y >= 0 && on.y <= 960) << on.x << ", " << on.y;
            }
            EXPECT_GT(k.kicker->strikeTime(), k.kicker->contactTime);
            m.Frames(60);
            EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Done);
        }
}

TEST(KickerStrike, HeStandsWhereAFreeKickTakerStands) {
    MatchWorld m;
    for (const Vec2 spot : {Vec2(0, -20), Vec2(-14, -12), Vec2(10, -28)}) {
        SCOPED_TRACE(testing::Message() << spot.x << ", " << spot.y);
        Place(spot.x, spot.y);
        m.Frames(2);
        Kicker k(m);
        ASSERT_TRUE(k.ok());
        EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Stance);
        const Vec3 b = Shoot::share->_ball->position();
        const Vec3 toGoal = glm::normalize(Vec3(-b.x, 0, -b.z));
        const Vec3 right{toGoal.z, 0, -toGoal.x};
        const Vec3 off = k.Boot() - b;
        const float behind = -glm::dot(off, toGoal), left = -glm::dot(off, right);
        EXPECT_GT(behind, 0.15f);
        EXPECT_LT(behind, 0.45f);
        EXPECT_GT(left, 0.1f);
        EXPECT_LT(left, 0.45f);
        // He faces the goal, coming at the ball a little from its left.
        EXPECT_GT(glm::dot(-k.figure->transform().forward(), toGoal), 0.7f);
    }
}

TEST(KickerStrike, AFingerLiftedBeforeTheLaunchSendsHimBack) {
    MatchWorld m;
    Place(0, -20);
    m.Frames(2);
    Kicker k(m);
    ASSERT_TRUE(k.ok());
    const Vec3 stance = k.Boot();
    const Vec2 ball = m.BallOnScreen();
    m.Down(ball + Vec2(0, -40));
    m.Frames(1);
    for (int i = 1; i <= 20; ++i) { // sideways: never a launch
        m.Move(ball + Vec2(-40 - 8.0f * float(i), -40));
        m.Frames(1);
    }
    EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::RunUp);
    EXPECT_GT(glm::distance(k.Boot(), stance), 0.1f) << "he is on his way";
    EXPECT_LT(k.kicker->strikeTime(), k.kicker->contactTime) << "he waits short of contact";
    m.Up();
    m.Frames(30);
    EXPECT_FALSE(Shoot::share->_isShoot);
    EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Stance);
    EXPECT_LT(glm::distance(k.Boot(), stance), 1e-4f);
    // The next swipe runs up from the start again and meets the ball.
    ASSERT_GT(SwipeToLaunch(m, ball + Vec2(0, -40), ball + Vec2(0, 280), 4), 0);
    EXPECT_TRUE(k.kicker->ranUp());
    EXPECT_LT(glm::distance(k.Boot(), Shoot::share->_ball->position()), 0.15f);
}

TEST(KickerStrike, TheComputersKickIsMetToo) {
    MatchWorld m;
    Place(-6, -22);
    m.Frames(2);
    Kicker k(m);
    ASSERT_TRUE(k.ok());
    ASSERT_TRUE(ShootAI::shareAI);
    ShootAI::shareAI->shoot(Direction::Left, 0.5f, 0.5f);
    EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Strike);
    EXPECT_FALSE(k.kicker->ranUp());
    EXPECT_LT(glm::distance(k.Boot(), Shoot::share->_ball->position()), 0.15f);
}

TEST(KickerStrike, AtTheNextTurnHeIsBackAtTheBall) {
    MatchWorld m;
    Place(0, -20);
    m.Frames(2);
    Kicker k(m);
    ASSERT_TRUE(k.ok());
    ShootAI::shareAI->shoot(Direction::Right, 0.5f, 0.5f);
    m.Frames(30);
    Place(8, -18);
    EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Stance);
    EXPECT_LT(glm::distance(k.Boot(), Shoot::share->_ball->position()), 0.6f);
}

// He is only a look: the same swipe plays out the same, to the log line and the ball's
// path, with him or without him.
TEST(KickerStrike, PlayIsTheSameWithoutHim) {
    auto play = [](bool withKicker) {
        MatchWorld m(7);
        if (!withKicker) eng::Destroy(m.world().FindIncludingInactive("Kicker"));
        Place(-4, -21);
        m.Frames(30);
        const Vec2 ball = m.BallOnScreen();
        m.Swipe(ball + Vec2(0, -40), ball + Vec2(60, 300), 8);
        std::vector<Vec3> path;
        for (int i = 0; i < 40; ++i) {
            m.Frames(1);
            path.push_back(Shoot::share->_ball->position());
        }
        return std::make_pair(m.log, path);
    };
    const auto with = play(true), without = play(false);
    EXPECT_EQ(with.first, without.first);
    ASSERT_EQ(with.second.size(), without.second.size());
    EXPECT_GT(glm::distance(with.second.front(), with.second.back()), 5.0f) << "the ball was kicked";
    for (size_t i = 0; i < with.second.size(); ++i) EXPECT_EQ(with.second[i], without.second[i]) << "frame " << i;
}

// When the computer is to kick, the user's finger starts no run-up (the kick does not read it).
TEST(KickerStrike, AFingerIsNoKickWhenTheComputerShoots) {
    MatchWorld m;
    Place(0, -20);
    m.Frames(30);
    Kicker k(m);
    ASSERT_TRUE(k.ok());
    ASSERT_TRUE(ShootAI::shareAI);
    ShootAI::shareAI->willBeShootByUser = false;
    const Vec2 ball = m.BallOnScreen();
    m.Down(ball + Vec2(0, -40));
    m.Frames(1);
    m.Move(ball + Vec2(0, 200));
    m.Frames(1);
    EXPECT_FALSE(Shoot::share->_isShoot);
    EXPECT_EQ(k.kicker->phase(), KickerFigure::Phase::Stance);
    m.Up();
    m.Frames(1);
}
