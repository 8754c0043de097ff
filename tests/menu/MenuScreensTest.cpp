// The menu's creation, its screen states, the Back road, the delayed overlays
// and the ad requests of each screen.
#include "MenuFixture.h"
#include "flow/PrefKeys.h"

using S = MainmenuHandler::MainStates;

// With an empty store the menu writes its default prices and sets SetState to mark that as done.
// Coins are read but not written: the display shows 0 while the key stays absent.
TEST_F(MenuFixture, FreshInstallSeedsPricesOnceAndShowsZeroCoins) {
    MainmenuHandler* m = StartMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Pref("SetState"), 1);
    ASSERT_EQ(m->VehiclePrice.size(), 4u);
    ASSERT_EQ(m->ModePrice.size(), 4u);
    EXPECT_EQ(Pref("VehiclePrice0"), 0);
    EXPECT_EQ(Pref("VehiclePrice1"), 300);
    EXPECT_EQ(Pref("VehiclePrice3"), 1000);
    EXPECT_EQ(Pref("ModePrice0"), 0);
    EXPECT_GT(Pref("ModePrice1"), 0);
    EXPECT_EQ(m->TotalPrice->text, "0");
    EXPECT_EQ(prefs->all().count("Coins"), 0u) << "the menu never writes coins at creation";
    EXPECT_TRUE(Logged("Levels player pref0"));
    EXPECT_TRUE(Logged("Levels player pref unlock0"));
    EXPECT_EQ(VisibleMainPanels(), std::vector<std::string>{"MainMenuPannel"});
    EXPECT_EQ(eng::Screen::orientation(), eng::Orientation::Landscape);
}

// SetState is already 1 here, so creation skips the seeding and takes the prices from the store. A
// price of 0 means owned, which is also what a missing key gives.
TEST_F(MenuFixture, StoredPricesRuleAfterSeedingAndCoinsAreShown) {
    prefs->SetInt("SetState", 1);
    prefs->SetInt("VehiclePrice1", 0); // bought earlier
    prefs->SetInt("ModePrice2", 0);    // opened earlier
    prefs->SetInt("Coins", 1234);
    MainmenuHandler* m = StartMenu();
    EXPECT_EQ(m->VehiclePrice, (std::vector<int>{0, 0, 0, 0}))
        << "players missing from an already seeded store read 0 and are owned";
    EXPECT_EQ(m->ModePrice[2], 0);
    EXPECT_EQ(m->TotalCoins, 1234);
    EXPECT_EQ(m->TotalPrice->text, "1234");
    // The key read as 0 above must not have been created by that read or by a new seeding.
    EXPECT_EQ(prefs->all().count("VehiclePrice3"), 0u) << "no reseeding";
}

// `from` is put straight into the handler, and `to` is the state expected after one Back.
struct BackCase {
    S from;
    S to;
    const char* panel; // visible main panel after Back ("" for none)
};

// Privacy policy and rate us have no way back: the state stays, yet the refresh still shows their
// panel. The value 42 matches no state, so Back leaves it alone and no panel appears.
TEST_F(MenuFixture, BackWalksTheRoadInReverse) {
    const BackCase cases[] = {
        {S::MainMenu, S::Exit, "ExitPannel"},
        {S::Exit, S::MainMenu, "MainMenuPannel"},
        {S::VehicleSelection, S::MainMenu, "MainMenuPannel"},
        {S::ModeSelection, S::VehicleSelection, "vehicleSelectionPannel"},
        {S::LevelSelection, S::ModeSelection, "ModeSelectionPannel"},
        {S::MoreGames, S::MainMenu, "MainMenuPannel"},
        {S::SettingGame, S::MainMenu, "MainMenuPannel"},
        {S::PrivacyPolicy, S::PrivacyPolicy, "PrivacyPolicyPannel"},
        {S::RateUs, S::RateUs, "RateusPannel"},
        {static_cast<S>(42), static_cast<S>(42), ""},
    };
    MainmenuHandler* m = StartMenu();
    for (const BackCase& c : cases) {
        // Start each case from a clean screen: every main panel hidden.
        for (const auto& n : VisibleMainPanels()) Obj(n)->SetActive(false);
        m->_MainState = c.from;
        m->Back();
        EXPECT_EQ(m->_MainState, c.to) << "from " << int(c.from);
        const auto visible = VisibleMainPanels();
        if (*c.panel) EXPECT_EQ(visible, std::vector<std::string>{c.panel}) << "from " << int(c.from);
        else EXPECT_TRUE(visible.empty()) << "from " << int(c.from);
    }
}

// Back is first called by its registered name and later directly, and both must lead to the exit
// question. Quitting sets a flag on the platform, so the test can go on and read it.
TEST_F(MenuFixture, ExitConfirmationNoReturnsYesQuits) {
    MainmenuHandler* m = StartMenu();
    world.operations().Call("MainmenuHandler.Back");
    EXPECT_EQ(m->_MainState, S::Exit);
    EXPECT_TRUE(Shown("ExitPannel"));
    ASSERT_TRUE(Click("No"));
    EXPECT_EQ(m->_MainState, S::MainMenu);
    EXPECT_FALSE(world.platform().quitRequested);
    m->Back();
    ASSERT_TRUE(Click("Yes"));
    EXPECT_TRUE(world.platform().quitRequested);
}

// StateCount picks the state to enter: 0 to 3 each have one, and 7 has none.
TEST_F(MenuFixture, SelectedStateFollowsStateCount) {
    const std::pair<int, S> cases[] = {
        {0, S::MainMenu}, {1, S::ModeSelection}, {2, S::LevelSelection}, {3, S::VehicleSelection}, {7, S::Exit}};
    MainmenuHandler* m = StartMenu();
    for (auto [count, expected] : cases) {
        // Starting from Exit makes every real change visible. For 7 the expected Exit means that
        // the state was left untouched.
        m->_MainState = S::Exit;
        MainmenuHandler::StateCount = count;
        m->SelectedState();
        EXPECT_EQ(m->_MainState, expected) << "StateCount " << count;
    }
    // StateCount is static and would carry the 7 into later tests.
    MainmenuHandler::StateCount = 0;
    // StateCount 0 is the same as MainMenu_State.
    m->_MainState = S::Exit;
    m->SelectedState();
    EXPECT_EQ(VisibleMainPanels(), std::vector<std::string>{"MainMenuPannel"});
}

// Both closings take 0.8 s, checked at 0.7 and 0.9 s. Settings replaces the main panel and has its
// own state; the store lies on top, leaves the state alone and also opens after 0.8 s.
TEST_F(MenuFixture, SettingsAndStoreCloseAfterPointEightSecondsWithoutChangingState) {
    MainmenuHandler* m = StartMenu();
    m->Setting_State();
    EXPECT_TRUE(Shown("SettingPanel"));
    m->SettingPanelClose();
    Run(0.7f);
    EXPECT_TRUE(Shown("SettingPanel"));
    Run(0.2f);
    EXPECT_FALSE(Shown("SettingPanel"));
    // SettingPanelClose by itself hides the panel and leaves the state as it was. Something else
    // has to bring the main menu back.
    EXPECT_EQ(m->_MainState, S::SettingGame);
    EXPECT_TRUE(VisibleMainPanels().empty()) << "no main panel until another operation";

    m->MainMenu_State();
    m->Store();
    Run(0.7f);
    EXPECT_FALSE(Shown("StorePanel"));
    Run(0.2f);
    EXPECT_TRUE(Shown("StorePanel"));
    m->StoreClose();
    Run(0.7f);
    EXPECT_TRUE(Shown("StorePanel"));
    Run(0.2f);
    EXPECT_FALSE(Shown("StorePanel"));
    EXPECT_EQ(m->_MainState, S::MainMenu);
    EXPECT_TRUE(Shown("MainMenuPannel")) << "the store overlays the screen below it";
}

// The checks fall at 1.9, 2.1, 4.9 and 5.1 s after entering the screen: the ad is due at 2 s and
// the overlay goes at 5 s.
TEST_F(MenuFixture, ModeSelectionShowsOverlayAndAnInterstitialAfterTwoSeconds) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    EXPECT_TRUE(Logged("Enter ModeSelection"));
    EXPECT_TRUE(Logged("Mode Selection State"));
    EXPECT_TRUE(Shown("ModeSelectionPannel"));
    EXPECT_TRUE(Shown("ExtraLoadingPannel"));
    Run(1.9f);
    EXPECT_EQ(shows, 0);
    Run(0.2f);
    EXPECT_EQ(shows, 1);
    Run(2.8f);
    EXPECT_TRUE(Shown("ExtraLoadingPannel"));
    Run(0.2f);
    EXPECT_FALSE(Shown("ExtraLoadingPannel"));
    // Entering mode selection shows an ad but does not ask for one to be loaded.
    EXPECT_EQ(loads, 0);

    // Level selection asks for a load at once; Back re-enters mode selection with its own ad.
    m->SelectMode(0);
    EXPECT_TRUE(Logged("ENter State LevelSelection"));
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(Shown("LevelSelectionPannel0"));
    EXPECT_FALSE(Shown("ModeSelectionPannel"));
    m->Back();
    EXPECT_EQ(m->_MainState, S::ModeSelection);
    EXPECT_TRUE(Shown("ExtraLoadingPannel"));
    EXPECT_FALSE(Shown("LevelSelectionPannel0"));
    // Entering by Back starts a new 2 s wait, so the second ad comes 2.1 s into this visit.
    Run(2.1f);
    EXPECT_EQ(shows, 2);
}

// Times count from SelectLevels. Its ad is due at 2 s, and Back at 1 s adds another at 3 s, so the
// counts are 1 at 2.1 s and 2 at 3.1 s. The match still loads at 5 s, so Back neither cancels nor
// delays it.
TEST_F(MenuFixture, BackDuringLoadingSchedulesOneMoreAdAndKeepsTheLoadingStep) {
    MainmenuHandler* m = StartMenu();
    m->SelectMode(0);
    Frame();
    m->SelectLevels(0);
    EXPECT_EQ(m->_MainState, S::Loading);
    EXPECT_TRUE(Shown("LoadingPannel"));
    Run(1.0f);
    m->Back();
    EXPECT_EQ(m->_MainState, S::Loading);
    EXPECT_TRUE(Shown("LoadingPannel"));
    Run(1.1f);
    EXPECT_EQ(shows, 1);
    Run(1.0f);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    Run(1.8f); // 4.9 s after the level was chosen
    EXPECT_EQ(world.activeScene(), "MainMenu");
    Run(0.2f);
    EXPECT_EQ(world.activeScene(), "2.ShootWall");
    EXPECT_EQ(MainmenuHandler::instance.get(), nullptr);
}

// The state must be set before the first frame, because that frame does the first refresh.
// StartMenu would already have run it, so the scene is loaded by hand.
TEST_F(MenuFixture, MoreGamesAsStartingStateShowsNoPanel) {
    ASSERT_TRUE(world.LoadSceneNow("MainMenu"));
    MainmenuHandler* m = world.FindComponent<MainmenuHandler>();
    m->_MainState = S::MoreGames;
    Frame();
    EXPECT_TRUE(VisibleMainPanels().empty());
    m->Back();
    EXPECT_EQ(VisibleMainPanels(), std::vector<std::string>{"MainMenuPannel"});
}

// The three links log an address and leave the state at the main menu. The logo starts bright, is
// dark at 1.56 s and is bright again at 1.56 + 0.92 = 2.48 s.
TEST_F(MenuFixture, LinksOpenTheirAddressesAndLogoBlinks) {
    MainmenuHandler* m = StartMenu();
    m->Rateus_State();
    m->PrivacyPolicy_State();
    m->MoreGames_State();
    EXPECT_TRUE(Logged("OpenURL: " + m->RateUsURL));
    EXPECT_TRUE(Logged("OpenURL: " + m->PrivacyPolicyURL));
    EXPECT_TRUE(Logged("OpenURL: " + m->MoreGamesURL));
    EXPECT_EQ(m->_MainState, S::MainMenu);

    m->Bright();
    EXPECT_TRUE(Shown("LogoBright"));
    Run(1.56f);
    EXPECT_FALSE(Shown("LogoBright"));
    Run(0.92f);
    EXPECT_TRUE(Shown("LogoBright"));
}

// The match reads its preference keys from these records after the menu is gone, so they must
// survive the scene change even though the objects they point to do not.
TEST_F(MenuFixture, RecordsOutliveTheMenuScene) {
    StartMenu();
    world.LoadScene("2.ShootWall");
    Frame();
    EXPECT_EQ(MainmenuHandler::instance.get(), nullptr);
    auto records = MainmenuHandler::ModeRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 4u);
    EXPECT_EQ((*records)[0].LevelPlayerPref, "FreeKickLevel");
    EXPECT_EQ((*records)[0].UnlockPlayerPref, "FreeKickUnlock");
    EXPECT_EQ((*records)[0].Modes.get(), nullptr) << "buttons of the gone scene read null";
    // The key names of all modes differ from each other and from the fixed keys.
    std::vector<std::string> names;
    for (auto& r : *records) { names.push_back(r.LevelPlayerPref); names.push_back(r.UnlockPlayerPref); }
    // Sorted first because adjacent_find compares neighbours. Two modes sharing a key would
    // overwrite each other's progress.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST_F(MenuFixture, ALoadingOverlayTakesEveryPress) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    Frame();
    Frame();
    // The extra overlay lies over the mode buttons for its first 5 s.
    auto* mode0 = Obj("SelectMode:0");
    // The point is taken once and pressed twice, so the overlay is the one thing that differs
    // between the two taps.
    const eng::Vec2 at = mode0->GetComponent<eng::ui::Widget>()->screenRect().center();
    TapAt(at);
    EXPECT_EQ(m->_MainState, S::ModeSelection);
    // Together with the frames already run this passes 5 s, so the overlay is gone and the second
    // tap reaches the mode button.
    Run(5.0f);
    TapAt(at);
    EXPECT_EQ(m->_MainState, S::LevelSelection);
}
