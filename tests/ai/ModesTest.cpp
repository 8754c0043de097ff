// The computer's kicks in the "Demo" and "Keeper" scenes: steering along the
// plan, and how the two mode controllers schedule kicks.
#include "SceneWorld.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "match/DemoGoalKeeper.h"
#include "match/DemoShootAI.h"
#include "match/GKHorizontalFlyDebug.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include "match/SwitchCamera.h"

namespace {

// Counts the kicks raised while alive.
struct KickCounter {
    int kicks = 0;
    // The handler captures `this`, so a counter must stay where it was built; the tests keep it as
    // a plain local.
    uint64_t id = Shoot::EventShoot.Add(nullptr, [this] { ++kicks; });
    // Without this removal, a kick raised after the counter's scope ends would write into a dead
    // object.
    ~KickCounter() { Shoot::EventShoot.Remove(id); }
};

} // namespace

TEST(AIModes, DemoHandsBothRolesToTheComputerAndKicksAfterEachPlacement) {
    SceneWorld s("Demo");
    ShootAI* ai = ShootAI::shareAI;
    ASSERT_TRUE(ai);
    // The upcast makes the pointers comparable: both shared pointers must lead to one and the same
    // component.
    EXPECT_EQ(ai, static_cast<Shoot*>(Shoot::share));
    EXPECT_FALSE(ai->willBeShootByUser);
    EXPECT_TRUE(GoalKeeperHorizontalFly::share->IsAIControl());
    EXPECT_TRUE(SwitchCamera::share->IsFront());
    KickCounter k;
    // 78 frames plus the one run by the SceneWorld constructor stay short of the 1.5 s delay; the
    // 0.5 s wait below then spans it.
    s.Seconds(1.3f);
    EXPECT_EQ(k.kicks, 0);
    EXPECT_TRUE(s.RunUntil([&] { return k.kicks == 1; }, 0.5f)); // 1.5 s after the first placement
    // Kick after kick by itself.
    EXPECT_TRUE(s.RunUntil([&] { return k.kicks >= 4; }, 30));
}

TEST(AIModes, SteeringFollowsThePlanAndEndsWhereTheFlightCrossesMinusThree) {
    SceneWorld s("Demo", 11);
    ShootAI* ai = ShootAI::shareAI;
    int followed = 0;
    for (int kick = 0; kick < 4; ++kick) {
        ASSERT_TRUE(s.RunUntil([&] { return ai->_isShootByAI; }, 10));
        // Taken by value, so the checks after the flight compare with the plan as it stood at the
        // kick.
        const std::vector<eng::Vec3> path = ai->_ballPath;
        ASSERT_FALSE(path.empty());
        EXPECT_NEAR(path.front().z, -3, 1e-4f);
        eng::Vec3 before = ai->_ball->position(), at{0};
        bool crossed = false;
        while (ai->_isShootByAI) {
            s.Frames(1);
            const eng::Vec3 now = ai->_ball->position();
            // A frame rarely lands exactly on z = -3, so the crossing is interpolated between two
            // frames: from z -3.2 to -2.8, t is 0.5 and the point lies halfway.
            if (!crossed && before.z <= -3 && now.z > -3) {
                const float t = (-3 - before.z) / (now.z - before.z);
                at = before + (now - before) * t;
                crossed = true;
            }
            before = now;
            if (!ai->_isShooting) break; // the ball hit something first
        }
        // A flight cut short by a collision proves nothing about steering, so only kicks still in
        // flight are measured.
        if (ai->_isShooting) {
            ASSERT_TRUE(crossed);
            EXPECT_GT(ai->_ball->position().z, -3);   // steering stopped once past the point
            // The path is stored goal end first, so a negative index means that the steering has
            // gone past its last target, entry 0.
            EXPECT_LT(ai->_index, 0);
            EXPECT_NEAR(at.x, path.front().x, 0.3f);  // through the planned crossing
            EXPECT_NEAR(at.y, path.front().y, 0.3f);
            ++followed;
        }
        // The shot must be over before the next pass, which waits for a new computer kick and
        // copies its plan.
        ASSERT_TRUE(s.RunUntil([&] { return !ai->_isShooting; }, 5));
    }
    // Guards against an empty success: if nearly all four kicks hit something early, the checks
    // above would hardly have run.
    EXPECT_GE(followed, 2);
}

TEST(AIModes, TwoPlacementsLeaveOnePendingKickInDemoAndTwoInKeeperMode) {
    {
        SceneWorld s("Demo");
        eng::SceneObject* owner = s.world().Find("DemoShootAI");
        // Two placements with no frame between them: in Demo the second replaces the pending kick,
        // while in Keeper mode below both stay queued.
        ShootAI::shareAI->reset();
        ShootAI::shareAI->reset();
        EXPECT_EQ(RunAfter::pendingCount(owner), 1u);
        KickCounter k;
        s.Seconds(3);
        EXPECT_EQ(k.kicks, 1);
    }
    {
        SceneWorld s("Keeper");
        eng::SceneObject* owner = s.world().Find("DemoGoalKeeper");
        // Loading the scene may already have queued kicks, so the test counts from this base: with
        // one pending before, it expects three.
        const size_t before = RunAfter::pendingCount(owner);
        ShootAI::shareAI->reset();
        ShootAI::shareAI->reset();
        EXPECT_EQ(RunAfter::pendingCount(owner), before + 2);
        KickCounter k;
        // 96 frames, just over the 1.5 s delay, so the kicks queued by both resets come due within
        // this wait.
        s.Seconds(1.6f);
        EXPECT_EQ(k.kicks, int(before + 2)); // every pending kick fires
    }
}

TEST(AIModes, KeeperModeMakesTheUserTheKeeperWithStepControlsAndTheBackCamera) {
    SceneWorld s("Keeper");
    EXPECT_FALSE(GoalKeeperHorizontalFly::share->IsAIControl());
    EXPECT_FALSE(SwitchCamera::share->IsFront());
    EXPECT_TRUE(s.world().Find("OnClick_GKMoveLeft"));
    EXPECT_TRUE(s.world().Find("OnClick_GKMoveRight"));
    // The user's swipes do nothing while the user keeps goal: the computer kicks.
    KickCounter k;
    EXPECT_TRUE(s.RunUntil([&] { return k.kicks == 1; }, 2));
    EXPECT_TRUE(ShootAI::shareAI->_isShootByAI);
    // A placement ends the steering.
    ShootAI::shareAI->reset();
    // Checked without running a frame, so reset itself has to clear the flag.
    EXPECT_FALSE(ShootAI::shareAI->_isShootByAI);
}

TEST(AIModes, EveryModeSceneHasAWayHome) {
    for (const char* scene : {"Duel", "Keeper", "Demo"}) {
        SceneWorld s(scene);
        ASSERT_TRUE(s.world().Find("LoadSceneName:MainMenu")) << scene;
        EXPECT_TRUE(s.world().operations().Call("LoadScene.LoadSceneName", std::string("MainMenu")));
        // The scene change is not expected inside the call; these frames give the world time to
        // carry it out.
        s.Frames(2);
        EXPECT_EQ(s.world().activeScene(), "MainMenu") << scene;
    }
}
