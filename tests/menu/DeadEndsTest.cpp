// The menu as a player meets it: every overlay closed by its own control leaves a
// screen the player can go on from.  Presses only, as a finger makes them.
#include "MenuFixture.h"

TEST_F(MenuFixture, ClosingTheSettingsOrTheStoreLandsOnTheMainMenu) {
    struct Case { const char* open; const char* panel; const char* close; };
    for (const Case c : {Case{"Setting_State", "SettingPanel", "SettingPanelClose"},
                         Case{"Store", "StorePanel", "StoreClose"}}) {
        SCOPED_TRACE(c.panel);
        StartMenu();
        ASSERT_TRUE(Click(c.open));
        Run(1.0f);
        ASSERT_TRUE(Shown(c.panel));
        ASSERT_TRUE(Click(c.close));
        Run(1.0f);
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_EQ(VisibleMainPanels(), std::vector<std::string>{"MainMenuPannel"});
        EXPECT_TRUE(Click("VehicleSelection_State")) << "the player can go on";
        EXPECT_TRUE(Shown("vehicleSelectionPannel"));
    }
}
