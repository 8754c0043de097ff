#pragma once
// The real game in a test world: every preference in memory, input and UI, the
// real menu and match scenes registered, the menu built and run one frame (the
// match reads the menu's records, as a player passes through it).
#include "tests/support/TestWorld.h"
#include <gtest/gtest.h>

void RegisterMainMenuScene(eng::World&);
void RegisterShootWallScene(eng::World&);

namespace support {

class GameWorld : public TestWorld {
public:
    explicit GameWorld(float frameDt = 1.0f / 60.0f) : TestWorld(Screens(frameDt)) {
        RegisterMainMenuScene(world());
        RegisterShootWallScene(world());
        EXPECT_TRUE(world().LoadSceneNow("MainMenu"));
        Frames(1);
    }
    /// Into the match (at free-kick level `level` when given) and 30 frames on.
    void StartMatch(int level = -1) {
        if (level >= 0) prefs->SetInt("FreeKickLevel", level);
        world().LoadScene("2.ShootWall");
        Frames(30);
    }
};

} // namespace support
