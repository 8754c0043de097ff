// Cameras (placement, field of view, the kick flight, the front/back switch) and
// slow motion.
#include "MatchFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "match/CameraManager.h"
#include "match/GoalDetermine.h"
#include "match/SlowMotion.h"
#include "match/SmoothLookAt.h"
#include "match/SwitchCamera.h"

using eng::Vec3;

namespace {

// Looks the camera up through share on each call, so a match scene must be loaded first.
eng::Transform& MainCam() { return CameraManager::share->_cameraMain->transform(); }

TEST(Cameras, ResetPlacesBothCamerasOnTheLineThroughTheBall) {
    MatchWorld m;
    Shoot::share->reset(0, -20);
    CameraManager::share->reset();
    EXPECT_NEAR(glm::distance(MainCam().position(), Vec3(0, 1.7f, -25)), 0.0f, 1e-4f);
    const Vec3 e = MainCam().eulerAngles();
    EXPECT_NEAR(e.x, 6, 1e-3f);
    // Folding the yaw into one turn lets 360 count as 0.
    EXPECT_NEAR(std::fmod(e.y + 360, 360.0f), 0, 1e-3f);
    auto& back = CameraManager::share->_cameraBack->transform();
    EXPECT_NEAR(glm::distance(back.position(), Vec3(0, 1, 10)), 0.0f, 1e-4f);
    // The dot product of two unit vectors is 1 when they point the same way, so the back camera
    // looks straight at the ball.
    EXPECT_NEAR(glm::dot(back.forward(), glm::normalize(Shoot::share->_ball->position() - back.position())), 1, 1e-5f);
    // From the side: 5 m behind the ball on the line from the goal's centre.
    Shoot::share->reset(-12, -16);
    CameraManager::share->reset();
    // The ball at (-12, -16) is 20 m from the goal's centre, so 5 m further out scales it by 25 /
    // 20, to (-15, -20).
    EXPECT_NEAR(glm::distance(MainCam().position(), Vec3(-15, 1.7f, -20)), 0.0f, 1e-4f);
}

TEST(Cameras, FieldOfViewFollowsTheScreenShape) {
    struct Case { int w, h; float fov; bool portrait; };
    // A square screen counts as landscape.
    for (Case c : {Case{540, 960, 40, true}, Case{960, 540, 30, false}, Case{800, 800, 30, false}}) {
        eng::WorldConfig cfg;
        cfg.screenWidth = c.w;
        cfg.screenHeight = c.h;
        eng::World w(cfg);
        w.log().SetMuted(true);
        RegisterShootWallScene(w);
        w.LoadSceneNow("2.ShootWall");
        eng::Screen::SetOrientation(eng::Orientation::Portrait);
        // The scene asks for portrait; the configured size decides the shape here.
        w.platform().portraitWidth = c.w;
        w.platform().portraitHeight = c.h;
        auto* cm = CameraManager::share.get();
        cm->_camerasMain[1]->orthographic = true;
        // 55 is neither of the two values the update hands out, so an overwritten orthographic
        // camera would show.
        cm->_camerasMain[1]->fieldOfView = 55;
        cm->updateCameraFOV();
        EXPECT_EQ(cm->_camerasMain[0]->fieldOfView, c.fov) << c.w << "x" << c.h;
        EXPECT_EQ(cm->isPortrait, c.portrait);
        EXPECT_EQ(cm->_camerasMain[1]->fieldOfView, 55) << "orthographic cameras keep theirs";
    }
}

TEST(Cameras, TheKickFliesTheCameraOncePerTurnAndResetCutsItShort) {
    MatchWorld m;
    Shoot::share->reset(0, -20);
    CameraManager::share->reset();
    auto* cm = CameraManager::share.get();
    auto* look = cm->_cameraMain->GetComponent<SmoothLookAt>();
    GoalDetermine::share->SetEnabled(false); // no decision and no new turn during the flights
    Shoot::EventShoot();
    EXPECT_TRUE(cm->_isCameraMoving);
    EXPECT_EQ(look->target.get(), &Shoot::share->object());
    const eng::TweenId flight = cm->_tweenCamera;
    EXPECT_TRUE(eng::Tween::IsRunning(flight));
    Shoot::EventShoot(); // a second kick in the same turn
    // The same tween id means that the second kick neither restarted nor replaced the running
    // flight.
    EXPECT_EQ(cm->_tweenCamera, flight) << "no second flight";
    m.Frames(60); // halfway
    // With the ball at z -20 the flight ends at -20 * 0.8 = -16. The point checked halfway is
    // therefore (0, 3.35, -20.5).
    const Vec3 end(0, 5, -16);
    const Vec3 start(0, 1.7f, -25);
    EXPECT_NEAR(glm::distance(MainCam().position(), (start + end) * 0.5f), 0.0f, 0.02f);
    CameraManager::share->reset(); // stops the flight where it is and places the camera again
    EXPECT_FALSE(eng::Tween::IsRunning(flight));
    EXPECT_EQ(look->target.get(), nullptr);
    EXPECT_NEAR(glm::distance(MainCam().position(), start), 0.0f, 1e-4f);
    // As many frames again as the first half took: a flight that was only marked as stopped would
    // move the camera here.
    m.Frames(60);
    EXPECT_NEAR(glm::distance(MainCam().position(), start), 0.0f, 1e-4f);
    // A full flight ends at 80 % of the way to the goal, 5 m up, looking at the ball.
    Shoot::EventShoot();
    // Sixty frames made half a flight, so 130 cover a whole one with ten to spare. That this kick
    // flies at all shows that reset allows a new flight.
    m.Frames(130);
    EXPECT_NEAR(glm::distance(MainCam().position(), end), 0.0f, 1e-4f);
    const Vec3 toBall = glm::normalize(Shoot::share->_ball->position() - MainCam().position());
    // 0.99 leaves about 8 degrees, since the camera may still be turning after the ball.
    EXPECT_GT(glm::dot(MainCam().forward(), toBall), 0.99f);
}

TEST(Cameras, TheBackViewMakesKeeperNetAndWallSeeThrough) {
    MatchWorld m;
    auto* sw = SwitchCamera::share.get();
    // Fresh materials give the test known colours and keep its changes off the scene's own; only
    // the net's material comes from the scene.
    sw->_matGK1 = std::make_shared<eng::Material>("Diffuse");
    sw->_matGK2 = std::make_shared<eng::Material>("Diffuse");
    sw->_matGK3 = std::make_shared<eng::Material>("Diffuse");
    sw->_matGK1->SetColor({0.2f, 0.3f, 0.4f, 1});
    sw->SetIsFront(false);
    EXPECT_FALSE(sw->_cameraFront->activeSelf());
    EXPECT_TRUE(sw->_cameraBack->activeSelf());
    EXPECT_EQ(sw->_matGK3->shader()->name, "Transparent/Diffuse");
    for (auto& mat : {sw->_matGK1, sw->_matGK2, sw->_matGK3, sw->_matNetGoal}) EXPECT_FLOAT_EQ(mat->color().w, 0.4f);
    EXPECT_EQ(sw->_matGK1->color(), eng::Vec4(0.2f, 0.3f, 0.4f, 0.4f)) << "colour kept";
    // The argument has the opposite sense to SetIsFront: false here means the front view.
    sw->OnToggle_BeGoalKeeper(false); // front again
    EXPECT_TRUE(sw->IsFront());
    EXPECT_TRUE(sw->_cameraFront->activeSelf());
    EXPECT_FALSE(sw->_cameraBack->activeSelf());
    EXPECT_EQ(sw->_matGK3->shader()->name, "Diffuse");
    for (auto& mat : {sw->_matGK1, sw->_matGK2, sw->_matGK3, sw->_matNetGoal}) EXPECT_FLOAT_EQ(mat->color().w, 1.0f);
}

TEST(Cameras, TheOpeningFlightEndsAtItsTargetAndReportsBothEnds) {
    MatchWorld m;
    std::vector<std::string> seen;
    CameraManager::EventBeginIntroMovement.Add(nullptr, [&] { seen.push_back("begin"); });
    CameraManager::EventEndIntroMovement.Add(nullptr, [&] { seen.push_back("end"); });
    auto* target = m.world().CreateObject("IntroTarget");
    target->transform().SetPosition({2, 1.7f, -25});
    target->transform().SetEulerAngles({6, 10, 0});
    CameraManager::share->introMovement([&] { seen.push_back("callback"); }, target);
    // Begin is reported inside the call, before a frame has run, and the camera already stands at
    // the flight's start.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin"}));
    EXPECT_NEAR(glm::distance(MainCam().position(), Vec3(0, 1.5f, -60)), 0.0f, 1e-4f);
    m.Frames(365);
    // Comparing the whole list pins the order, with the callback before the end event, and shows
    // that each came once.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin", "callback", "end"}));
    EXPECT_NEAR(glm::distance(MainCam().position(), Vec3(2, 1.7f, -25)), 0.0f, 1e-3f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(MainCam().rotation(), target->transform().rotation())), 1.0f, 1e-4f);
    // The listeners refer to the local list while the events are static, so they must go before
    // the test returns.
    CameraManager::EventBeginIntroMovement.Clear();
    CameraManager::EventEndIntroMovement.Clear();
}

// ---- slow motion ----

TEST(SlowMotionChoice, EveryNthKickIsChosen) {
    MatchWorld m;
    SlowMotion* sm = SlowMotion::share;
    struct Case { int period; std::vector<bool> chosen; };
    // Period 4 picks the fourth and the eighth kick. Period 0 picks each kick, as period 1 does,
    // so a zero must not end up as a divisor.
    const Case cases[] = {
        {4, {false, false, false, true, false, false, false, true}},
        {1, {true, true, true}},
        {0, {true, true}},
    };
    for (const auto& c : cases) {
        // The cases share one component, so a count left by the case before would shift which kick
        // is chosen.
        sm->_count = 0;
        sm->_slowMotionAfterCount = c.period;
        for (size_t i = 0; i < c.chosen.size(); ++i) {
            Shoot::EventShoot();
            EXPECT_EQ(sm->_slowMotion, c.chosen[i]) << "period " << c.period << ", kick " << i + 1;
        }
    }
    // Under the last case's period of 0 the kick would be chosen anyway, and the Always mode would
    // prove nothing.
    sm->_slowMotionAfterCount = 4;
    sm->_mode = "Always";
    Shoot::EventShoot();
    EXPECT_TRUE(sm->_slowMotion);
    sm->_mode = "Never";
    Shoot::EventShoot();
    EXPECT_FALSE(sm->_slowMotion);
}

// Lets the ball fly in a straight line at constant speed, without collider, gravity or drag, so
// the moment it gets near the goal follows from the kick's numbers alone. The match world is a
// member, so it is built before SetUp reads the shared objects.
class SlowMotionRun : public ::testing::Test {
protected:
    MatchWorld m;
    SlowMotion* sm = nullptr;
    eng::Rigidbody* ball = nullptr;
    void SetUp() override {
        sm = SlowMotion::share;
        ball = Shoot::share->_ball.get();
        ball->object().GetComponent<eng::SphereCollider>()->SetEnabled(false);
        ball->SetUseGravity(false);
        ball->SetDrag(0);
        sm->_slowMotionAfterCount = 1; // every kick
        GoalDetermine::share->SetEnabled(false); // no decision, no new turn
    }
    // The ball is placed and moving before the event is raised, so a listener that reads it sees
    // this kick and not the one before.
    void Kick(Vec3 from, Vec3 vel) {
        ball->SetPosition(from);
        ball->SetVelocity(vel);
        Shoot::EventShoot();
    }
};

TEST_F(SlowMotionRun, NearTheGoalTheGameRunsAtATenthFor6RealSecondsOncePerTurn) {
    // At height 1 the ball comes within 3 m of the origin near z -2.83. That is 2.17 m from the
    // start, or about 1.1 s at 2 m/s, well inside the limit of 3.
    Kick({0, 1, -5}, {0, 0, 2});
    ASSERT_TRUE(m.RunUntil([&] { return sm->_slowMotionActive; }, 3));
    EXPECT_LT(glm::length(ball->position()), 3.01f);
    // Two clocks are kept because slow motion stretches one against the other: 6 s of unscaled
    // time at a scale of 0.1 is 0.6 s of game time.
    const double realStart = m.world().time().unscaledTime;
    const double gameStart = eng::Time::time();
    ASSERT_TRUE(m.RunUntil([&] { return sm->_slowMotionTimeCount >= sm->_slowMotionTime; }, 8));
    const double real = m.world().time().unscaledTime - realStart;
    EXPECT_NEAR(real, 6.0, 0.1);
    EXPECT_NEAR(eng::Time::time() - gameStart, 0.6, 0.02);
    m.Frames(10); // enough frames of slow game time for the next physics step
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // The ball stays in the zone: slow motion does not start again in this turn.
    ball->SetPosition({0, 1, -1});
    // At 0.1 m/s the ball hardly moves, so leaving the zone cannot be what keeps the scale at 1.
    ball->SetVelocity({0, 0, 0.1f});
    m.Frames(120);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // A new turn and a new chosen kick: again.
    sm->reset();
    Kick({0, 1, -5}, {0, 0, 2});
    ASSERT_TRUE(m.RunUntil([&] { return sm->_slowMotionActive; }, 3));
    m.Frames(1);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.1f);
}

TEST_F(SlowMotionRun, AChosenKickThatNeverComesNearGetsNone) {
    // This kick is chosen, since the period is 1, so distance alone must hold slow motion back.
    // The path passes the goal's centre at about 14.9 m, near (13.8, 1, -5.5).
    Kick({8, 1, -20}, {2, 0, 5});
    m.Frames(300);
    EXPECT_FALSE(sm->_slowMotionActive);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(SlowMotionRun, PauseStopsTimeAndUnpauseRestoresTheScale) {
    // The start is already about 2.2 m from the goal's centre, so slow motion begins within a few
    // frames.
    Kick({0, 1, -2}, {0, 0, 1});
    m.Frames(3);
    ASSERT_FLOAT_EQ(eng::Time::timeScale(), 0.1f);
    sm->pause();
    // Thirty frames show that nothing writes the scale back while the component is paused.
    m.Frames(30);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_FALSE(sm->enabled());
    sm->unPause();
    // The scale from before the pause comes back, 0.1 and not the normal 1.
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.1f);
    EXPECT_TRUE(sm->enabled());
}

} // namespace
