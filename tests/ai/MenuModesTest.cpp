// The menu's loading step opens the secondary modes' scenes.
#include "SceneWorld.h"

// Each case starts from a fresh menu world, calls one shortcut by name, and brackets the load: 294
// frames (4.9 s) must leave the menu active, and 12 more (0.2 s) must bring up the scene.
TEST(MenuModes, LoadingStepLoadsDuelKeeperAndDemoForModesOneToThree) {
    struct Case { const char* shortcut; const char* scene; };
    for (const Case c : {Case{"ParkingJamScene", "Duel"}, Case{"ZigZagScene", "Keeper"}, Case{"FighitngScene", "Demo"}}) {
        SceneWorld s("MainMenu");
        ASSERT_TRUE(s.world().operations().Call(std::string("MainmenuHandler.") + c.shortcut));
        s.Seconds(4.9f);
        EXPECT_EQ(s.world().activeScene(), "MainMenu") << c.scene; // the same 5 s of loading
        s.Seconds(0.2f);
        EXPECT_EQ(s.world().activeScene(), c.scene);
    }
}

// Mode 4 lies outside the three that open scenes, so 8 s, well past the 5 s load, must still show
// the menu.
TEST(MenuModes, OtherModesKeepTheLoadingScreen) {
    SceneWorld s("MainMenu");
    s.world().operations().Call("MainmenuHandler.Watchvideounlockmode", 4);
    s.world().operations().Call("MainmenuHandler.Loading_State");
    s.Seconds(8);
    EXPECT_EQ(s.world().activeScene(), "MainMenu");
}
