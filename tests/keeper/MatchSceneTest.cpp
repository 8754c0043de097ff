#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperClone.h"
#include "match/GoalKeeperLevel.h"
#include "match/Shoot.h"
#include "match/Wall.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/support/TestWorld.h"

void RegisterShootWallScene(eng::World&);

// The keeper and the wall as the match scene holds them, driven by the turn controller.
TEST(KeeperInMatch, TurnsPlaceTheKeeperAndRaiseTheWall) {
    support::TestWorld t;
    eng::World& world = t.world();
    std::vector<std::string>& log = t.log.lines;
    RegisterShootWallScene(world);
    ASSERT_TRUE(world.LoadSceneNow("2.ShootWall"));
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60);
    ASSERT_TRUE(GoalKeeper::share && GoalKeeperClone::share && GoalKeeperLevel::share && Wall::share);
    EXPECT_TRUE(GoalKeeper::share->_animator->controller());

    Shoot* shoot = Shoot::share.get();
    shoot->_ballPostitionX = 0;
    shoot->_ballPostitionZ = -20;
    log.clear();
    DemoShoot::share->Reset(false);
    const eng::Vec3 k = GoalKeeper::share->transform().position();
    EXPECT_NEAR(k.x, 0, 0.01f);
    EXPECT_NEAR(k.z, -0.5f, 1e-4f);
    bool placed = false;
    for (auto& l : log) placed |= l.rfind("<color=#c3ff44>Place GK Pos = (", 0) == 0;
    EXPECT_TRUE(placed);

    // A wall kick from the same spot: six players 11 m ahead of the ball.
    DemoShoot::share->SetIsWallKick(true);
    DemoShoot::share->Reset(false);
    Wall& wall = *Wall::share;
    ASSERT_EQ(wall._bodies.size(), 6u);
    const float ballZ = shoot->_ball->position().z;
    for (auto& p : wall._bodies) {
        EXPECT_TRUE(p->activeInHierarchy());
        EXPECT_NEAR(p->transform().position().z, ballZ + 11, 1e-3f);
    }
    // The flow's keeper difficulty goes through the panel's handler.
    ASSERT_TRUE(world.operations().Call("GKDebug.onValueChanged_LevelGK", eng::OpArg(0.3f)));
    EXPECT_EQ(GoalKeeperLevel::share->_level, 3);
    DemoShoot::share->SetIsWallKick(false);
    for (auto& p : wall._bodies) EXPECT_FALSE(p->activeInHierarchy());
}
