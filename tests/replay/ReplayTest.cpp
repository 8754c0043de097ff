// Recording and replaying a kick in scene "Demo" (the computer kicks; its
// automatic kicks are switched off once the kick under test is in the air).
#include "../ai/SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/animation/Animator.h"
#include "match/DemoShootAI.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperRecord.h"
#include "match/GoalKeeperRootMotion.h"
#include "match/ShootAI.h"
#include "match/ShootRecord.h"
#include "match/RunAfter.h"

namespace {

class Replay : public ::testing::Test {
protected:
    SceneWorld s{"Demo", 5};
    ShootRecord* rec = nullptr;
    GoalKeeperRecord* gkRec = nullptr;
    DemoShootAI* demo = nullptr;
    eng::Rigidbody* ball = nullptr;

    void SetUp() override {
        rec = ShootRecord::share;
        gkRec = GoalKeeperRecord::share;
        demo = s.world().FindComponent<DemoShootAI>();
        ASSERT_TRUE(rec && gkRec && demo);
        ball = Shoot::share->_ball.get();
    }
    /// Waits for the next computer kick, then keeps further kicks off.
    void AwaitKick() {
        ASSERT_TRUE(s.RunUntil([&] { return ShootAI::shareAI->_isShootByAI; }, 10));
        demo->SetAutoShoot(false);
    }
    /// Waits for the decision and the hand-over to the next turn.
    void AwaitNextTurn() {
        ASSERT_TRUE(s.RunUntil([&] { return !ShootAI::shareAI->_isShooting; }, 10));
        ASSERT_TRUE(s.RunUntil([&] { return ShootAI::shareAI->_isShooting; }, 3));
    }
};

} // namespace

TEST_F(Replay, BallRecordingStopsAtTheFirstFrameHalfwayFromTheSteeringLimitToTheLine) {
    Shoot::share->_ballControlLimit = 2;
    ShootAI::shareAI->reset();           // the turn takes the new limit
    EXPECT_FLOAT_EQ(rec->ballNearLimit, -1);
    AwaitKick();
    std::vector<float> zs;
    while (rec->shouldCapture) {
        s.Frames(1);
        zs.push_back(ball->position().z);
    }
    ASSERT_GE(zs.size(), 3u);
    const auto& frames = rec->ballRecordPosRot;
    ASSERT_EQ(frames.size(), rec->ballRecordSpeed.size());
    EXPECT_GE(frames.back().speed.z, -1);
    EXPECT_LT(frames[frames.size() - 2].speed.z, -1);
    EXPECT_GE(zs.back(), -1);
    EXPECT_LT(zs[zs.size() - 2], -1);
}

TEST_F(Replay, FullRecordKeepsRecordingUntilTheNextTurn) {
    rec->fullRecord = true;
    AwaitKick();
    ASSERT_TRUE(s.RunUntil([&] { return !ShootAI::shareAI->_isShooting; }, 10));
    const size_t atDecision = rec->ballRecordPosRot.size();
    s.Frames(10);
    EXPECT_EQ(rec->ballRecordPosRot.size(), atDecision + 10);
    EXPECT_TRUE(rec->shouldCapture);
    ShootAI::shareAI->reset();
    EXPECT_FALSE(rec->shouldCapture);
    s.Frames(5);
    EXPECT_EQ(rec->ballRecordPosRot.size(), atDecision + 10);
}

TEST_F(Replay, ReplayedBallFollowsTheRecordedFramesThenPhysicsGoesOn) {
    AwaitKick();
    AwaitNextTurn();
    const std::vector<ShootRecord::BallDataRecord> frames = rec->ballRecordPosRot;
    const std::vector<ShootRecord::BallDataRecord> speeds = rec->ballRecordSpeed;
    const eng::Vec3 spot = rec->posBallReplay;
    ASSERT_GT(frames.size(), 10u);
    // The keeper's recording ran alongside, one entry per frame.
    EXPECT_EQ(gkRec->positionGK.size(), gkRec->_deltaTimeRecord.size());
    EXPECT_EQ(gkRec->boneLeftRecord.size(), gkRec->boneRightRecord.size());
    EXPECT_GE(gkRec->positionGK.size(), frames.size());

    ASSERT_TRUE(s.world().operations().Call("RecordDebug.Replay"));
    EXPECT_FLOAT_EQ(ball->position().x, spot.x); // back on the recorded spot
    EXPECT_FLOAT_EQ(ball->position().z, spot.z);
    s.Seconds(0.9f);
    EXPECT_FALSE(rec->shouldReplay);
    ASSERT_TRUE(s.RunUntil([&] { return rec->shouldReplay; }, 0.3f));
    EXPECT_FALSE(GoalKeeper::share->enabled());        // the keeper's own behaviour is off
    EXPECT_FALSE(GoalKeeperHorizontalFly::share->enabled());
    EXPECT_FALSE(GoalKeeperRootMotion::share->_shouldMove);
    EXPECT_TRUE(gkRec->shouldReplay);
    for (size_t i = 0; i < frames.size(); ++i) {
        s.Frames(1, i % 2 ? SceneWorld::kDt : 2 * SceneWorld::kDt); // one recorded frame per frame, whatever its length
        const eng::Vec3 p = ball->position();
        ASSERT_NEAR(glm::length(p - frames[i].speed), 0, 1e-4f) << "frame " << i;
    }
    EXPECT_FALSE(rec->shouldReplay);
    EXPECT_NEAR(glm::length(ball->velocity() - speeds.back().speed), 0, 1e-3f);
    const eng::Vec3 last = ball->position();
    s.Frames(3);
    const eng::Vec3 on = ball->position();
    EXPECT_GT(glm::length(on - last), 0.05f);  // physics carries it on
    EXPECT_GT(glm::dot(on - last, speeds.back().speed), 0);
    // The recording is kept, so it can be replayed again.
    EXPECT_EQ(rec->ballRecordPosRot.size(), frames.size());
}

TEST_F(Replay, StopReplayHandsTheKeeperBack) {
    AwaitKick();
    AwaitNextTurn();
    s.world().operations().Call("RecordDebug.Replay");
    ASSERT_TRUE(s.RunUntil([&] { return rec->shouldReplay; }, 1.5f));
    s.Frames(3);
    s.world().operations().Call("RecordDebug.StopReplay");
    EXPECT_FALSE(rec->shouldReplay);
    EXPECT_FALSE(gkRec->shouldReplay);
    EXPECT_TRUE(GoalKeeper::share->enabled());
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->enabled());
    EXPECT_TRUE(GoalKeeperRootMotion::share->_shouldMove);
    EXPECT_NE(gkRec->_animatorGK->recorderMode(), eng::anim::RecorderMode::Playback);
}

TEST_F(Replay, AKickDuringAReplayEndsItAndIsRecorded) {
    AwaitKick();
    AwaitNextTurn();
    s.world().operations().Call("RecordDebug.Replay");
    ASSERT_TRUE(s.RunUntil([&] { return rec->shouldReplay; }, 1.5f));
    s.Frames(5);
    ShootAI::shareAI->shoot(); // a live kick while the replay plays
    EXPECT_FALSE(rec->shouldReplay);
    EXPECT_FALSE(gkRec->shouldReplay);
    EXPECT_TRUE(GoalKeeper::share->enabled()); // the keeper plays the real kick
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->enabled());
    EXPECT_TRUE(rec->shouldCapture);
    EXPECT_TRUE(gkRec->shouldCapture);
    s.Frames(10);
    EXPECT_EQ(rec->ballRecordPosRot.size(), 10u); // the new kick's own frames, not the old ones
}

TEST_F(Replay, ReplayBeforeAnyKickPlaysNothing) {
    demo->SetAutoShoot(false);
    RunAfter::removeTasks(&demo->object());
    // The same-position spot of the shooter, not the goal's centre of an empty recording.
    const eng::Vec3 spot{Shoot::share->_ballPostitionX, 0, Shoot::share->_ballPostitionZ};
    s.world().operations().Call("RecordDebug.Replay");
    s.Seconds(1.2f);
    EXPECT_FALSE(rec->shouldReplay);
    EXPECT_TRUE(rec->ballRecordPosRot.empty());
    EXPECT_NEAR(ball->position().x, spot.x, 1e-4f);
    EXPECT_NEAR(ball->position().z, spot.z, 1e-4f);
    EXPECT_TRUE(GoalKeeper::share->enabled());
}

TEST_F(Replay, ASecondKickReplacesTheFirstRecording) {
    AwaitKick();
    const eng::Vec3 first = rec->posBallReplay;
    AwaitNextTurn();
    demo->SetAutoShoot(true);
    ShootAI::shareAI->reset(9, -15);
    AwaitKick();
    EXPECT_NE(rec->posBallReplay, first);
    EXPECT_FLOAT_EQ(rec->posBallReplay.x, 9);
    ASSERT_FALSE(rec->ballRecordPosRot.empty());
    EXPECT_NEAR(rec->ballRecordPosRot.front().speed.x, 9, 0.5f);
}
