// Mode and level locks from the saved keys, choosing a level, the loading step,
// the mode video unlock, the scene shortcuts and stored values out of range.
#include "MenuFixture.h"
#include "engine/animation/Animator.h"
#include "flow/LoadScene.h"
#include "flow/MenuControls.h"
#include "tests/support/TestWorld.h"

using S = MainmenuHandler::MainStates;

namespace {
// Reads the locks of one mode from its buttons rather than from the store, so the result is what a
// finger would meet; index i is level i. Child 1 of a level button must show exactly when the
// button takes no touches. The refresh sets the locks a frame after the screen opens, so callers
// run a frame first.
std::vector<bool> LevelsOpen(MainmenuHandler* m, int mode) {
    std::vector<bool> out;
    for (auto& l : (*m->_ModeHandler)[size_t(mode)].Levels) {
        const bool open = MenuFixture::Touchable(l.get());
        EXPECT_EQ(open, !MenuFixture::ChildShown(l.get(), 1)) << "lock icon matches the lock";
        out.push_back(open);
    }
    return out;
}
// The expected locks for an unlock value, which counts as the highest open level: Open(3) is true
// for levels 0 to 3 and false for 4 to 9. A value past 9 opens all ten, a negative one none.
std::vector<bool> Open(int upTo) {
    std::vector<bool> v(10, false);
    for (int i = 0; i <= upTo && i < 10; ++i) v[size_t(i)] = true;
    return v;
}
} // namespace

TEST_F(MenuFixture, FreshInstallOpensOnlyFreeModesAndLevelZero) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    auto& recs = *m->_ModeHandler;
    Frame(); // the lock refresh runs a frame later
    for (size_t i = 0; i < recs.size(); ++i) {
        // A price of 0 is what makes a mode open. The lock icon of a mode button is child 0, while
        // on a level button it is child 1.
        const bool open = m->ModePrice[i] == 0;
        EXPECT_EQ(Touchable(recs[i].Modes.get()), open) << "mode " << i;
        EXPECT_EQ(ChildShown(recs[i].Modes.get(), 0), !open) << "mode " << i;
    }
    EXPECT_TRUE(Logged("Enter unlock0"));
    EXPECT_FALSE(Logged("Enter unlock1"));
    EXPECT_FALSE(Click("SelectMode:1")) << "a locked mode takes no touches";
    EXPECT_EQ(m->_MainState, S::ModeSelection);

    m->SelectMode(0);
    EXPECT_EQ(Pref("SelectedMode"), 0);
    Frame();
    EXPECT_EQ(LevelsOpen(m, 0), Open(0));
}

TEST_F(MenuFixture, LevelLocksFollowTheUnlockKey) {
    prefs->SetInt("FreeKickUnlock", 3);
    prefs->SetInt("FreeKickLevel", 3);
    MainmenuHandler* m = StartMenu();
    EXPECT_EQ(m->LevelsCount, 3);
    m->SelectMode(0);
    Frame();
    EXPECT_EQ(LevelsOpen(m, 0), Open(3));
    // With the key at 3, level 4 is the first locked one; the refused press must leave the level
    // screen up.
    EXPECT_FALSE(Click("SelectLevels:4"));
    EXPECT_EQ(m->_MainState, S::LevelSelection);

    // Re-entering after progress recomputes the locks.
    prefs->SetInt("FreeKickUnlock", 6);
    // The key changed while the level screen was open, so leaving, entering again and one more
    // frame are what bring the new value to the buttons.
    m->Back();
    m->SelectMode(0);
    Frame();
    EXPECT_EQ(LevelsOpen(m, 0), Open(6));
}

TEST_F(MenuFixture, ChoosingALevelStoresItAndLoadsTheMatchAfterFiveSeconds) {
    prefs->SetInt("FreeKickUnlock", 5);
    prefs->SetInt("FreeKickLevel", 5);
    MainmenuHandler* m = StartMenu();
    m->SelectMode(0);
    Frame();
    ASSERT_TRUE(Click("SelectLevels:1"));
    // Choosing an earlier level moves the current level from 5 down to 1, while the unlock key
    // below stays at 5, so replaying costs no progress.
    EXPECT_EQ(Pref("FreeKickLevel"), 1);
    EXPECT_EQ(m->LevelsCount, 1);
    EXPECT_EQ(CountLogged("lengh1"), 10) << "one diagnostic line per level button";
    EXPECT_EQ(m->_MainState, S::Loading);
    EXPECT_EQ(Pref("FreeKickUnlock"), 5);
    // The two runs bracket the five seconds: at 4.9 s the menu is still active, at 5.1 s the match
    // has replaced it.
    Run(4.9f);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    Run(0.2f);
    EXPECT_EQ(world.activeScene(), "2.ShootWall");
}

TEST_F(MenuFixture, ModeVideoUnlockOpensTheChosenModeOnly) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    Run(5.1f);
    // The first call chooses the mode and the second grants it, standing in for a finished video.
    // The price must reach 0 both in the store and in the handler's own table.
    m->Watchvideounlockmode(2);
    m->RewardUnlockModes();
    EXPECT_EQ(m->ModesCount, 2);
    EXPECT_EQ(Pref("UnlockModes"), 2);
    EXPECT_EQ(Pref("ModePrice2"), 0);
    EXPECT_EQ(m->ModePrice[2], 0);
    EXPECT_EQ(Pref("Coins"), 0) << "a mode's price is never paid in coins";
    Frame();
    EXPECT_TRUE(Touchable(Obj("SelectMode:2")));
    EXPECT_FALSE(Touchable(Obj("SelectMode:1")));
    EXPECT_TRUE(Logged("Enter unlock2"));

    // Out of the range of video-unlockable modes, or past the price table: nothing.
    for (int mode : {5, -1, 4}) {
        // Comparing the whole store, not single keys, catches a write under any key, such as a
        // price for mode -1.
        const auto before = prefs->all();
        m->Watchvideounlockmode(mode);
        m->RewardUnlockModes1();
        EXPECT_EQ(prefs->all(), before) << "mode " << mode;
    }
}

TEST_F(MenuFixture, WatchVideoControlsWithoutAnAdsManagerGrantNothing) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    Run(5.1f);
    // The press itself is accepted, so the unchanged price shows that the missing video, not a
    // refused touch, withheld the unlock.
    ASSERT_TRUE(Click("Watchvideounlockmode:1"));
    EXPECT_EQ(Pref("ModePrice1"), 1500);
    EXPECT_TRUE(Logged("No rewarded video ready; mode stays locked"));
    m->VehicleSelection_State();
    m->RightVehicleSelection();
    ASSERT_TRUE(Click("UnlockWithWatchVideo"));
    EXPECT_EQ(Pref("VehiclePrice1"), 300);
}

// The shortcuts of modes 1 to 3 show the loading screen and load that mode's scene
// 5 s later; they never store the mode.  A mode without a scene keeps the loading screen.
TEST_F(MenuFixture, ScreenShortcutsLoadTheirModesSceneAfterTheLoadingScreen) {
    for (const char* scene : {"Duel", "Keeper", "Demo"})
        world.scenes().Register({scene, [](eng::World& w) { w.CreateObject("ModeStandIn"); }, {}});
    // Member pointers let one loop drive all three shortcuts. The third row expects Landscape
    // after two rows that turned to Portrait, so it also needs the orientation to have come back
    // between rows.
    struct Case { void (MainmenuHandler::*shortcut)(); int mode; const char* scene; eng::Orientation turnsTo; };
    const Case cases[] = {
        {&MainmenuHandler::ParkingJamScene, 1, "Duel", eng::Orientation::Portrait},
        {&MainmenuHandler::ZigZagScene, 2, "Keeper", eng::Orientation::Portrait},
        {&MainmenuHandler::FighitngScene, 3, "Demo", eng::Orientation::Landscape}, // not turned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        MainmenuHandler* m = StartMenu();
        (m->*c.shortcut)();
        EXPECT_EQ(m->ModesCount, c.mode);
        EXPECT_EQ(eng::Screen::orientation(), c.turnsTo);
        EXPECT_EQ(Pref("SelectedMode"), 0) << "shortcuts do not store the mode";
        Run(4.9f);
        EXPECT_EQ(world.activeScene(), "MainMenu");
        EXPECT_TRUE(Shown("LoadingPannel"));
        Run(0.2f);
        EXPECT_EQ(world.activeScene(), c.scene);
    }
    MainmenuHandler* m = StartMenu();
    // Used here only to make mode 4 the current one; no reward follows. The 6 s run passes the
    // five-second load, so staying in the menu is not a matter of waiting longer.
    m->Watchvideounlockmode(4); // a mode with no scene of its own
    m->Loading_State();
    Run(6.0f);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    EXPECT_TRUE(Shown("LoadingPannel"));
}

TEST_F(MenuFixture, StoredValuesOutOfRangeAreClampedWithALogLine) {
    // The first four numbers are stored, the last three are what the menu must use. In the first
    // row mode 7 becomes 3, yet level 3 stays although the unlock key is 2: the level is held to 0
    // to 9, not to the unlocked range. In the second row vehicle 9 becomes 3.
    struct Case { int selectedMode, levelKey, unlockKey, selectedVehicle; int mode, level, vehicle; };
    const Case cases[] = {
        {7, 3, 2, 0, 3, 3, 0},
        {-4, 0, 0, 9, 0, 0, 3},
        {0, 12, 40, -2, 0, 9, 0},
        {0, -5, -1, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedMode);
        // A world of its own for each case keeps stored values and log lines from leaking into the
        // next, which the search for a clamp line at the end relies on.
        support::TestWorld::Options o;
        o.prefs = true;
        support::TestWorld t(o);
        eng::World& w = t.world();
        const std::vector<std::string>& lines = t.log.lines;
        RegisterMainMenuScene(w);
        auto* p = w.service<eng::PrefStore>();
        p->SetInt("SelectedMode", c.selectedMode);
        p->SetInt("SelectedVehicle", c.selectedVehicle);
        const char* levelKeys[] = {"FreeKickLevel", "ParkingJamLevel", "ZigZagLevel", "FightingLevel"};
        const char* unlockKeys[] = {"FreeKickUnlock", "ParkingJamUnlock", "ZigZagUnlock", "FightingUnlock"};
        // The keys belong to the mode expected after clamping, since a stored mode such as 7 has
        // no entry in these arrays.
        p->SetInt(levelKeys[c.mode], c.levelKey);
        p->SetInt(unlockKeys[c.mode], c.unlockKey);
        ASSERT_TRUE(w.LoadSceneNow("MainMenu"));
        // Steps this case's world; the fixture's Frame() would advance the other one.
        w.Frame(kDt);
        MainmenuHandler* m = MainmenuHandler::instance.get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ModesCount, c.mode);
        EXPECT_EQ(m->LevelsCount, c.level);
        // Every screen that indexes a list with a stored value opens without harm.
        m->VehicleSelection_State();
        EXPECT_TRUE((m->vehicles[size_t(c.vehicle)])->activeSelf());
        m->ModeSelection_Sate();
        w.Frame(kDt);
        m->SelectMode(m->ModesCount);
        w.Frame(kDt);
        m->SelectMode(99); // a mode no button passes
        w.Frame(kDt);
        m->Back();
        w.Frame(kDt);
        // Either wording counts, and one matching line from anywhere in the run is enough.
        const bool clampedSomething =
            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("using") != l.npos; }) ||
            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("past the") != l.npos; });
        EXPECT_TRUE(clampedSomething);
    }
}

TEST_F(MenuFixture, LoadSceneLoadsByNameAtTheNextFrame) {
    StartMenu();
    // A stopped clock shows that the load does not wait on game time, and that the time scale is
    // back at 1 afterwards.
    eng::Time::SetTimeScale(0);
    ASSERT_TRUE(world.operations().Call("LoadScene.LoadSceneName", std::string("2.ShootWall")));
    EXPECT_EQ(world.activeScene(), "MainMenu");
    Frame();
    EXPECT_EQ(world.activeScene(), "2.ShootWall");
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(MenuFixture, HighlightsFollowTheSavedModeAndTheCurrentLevel) {
    prefs->SetInt("SetState", 1);
    prefs->SetInt("ModePrice2", 0);
    prefs->SetInt("SelectedMode", 2);
    prefs->SetInt("ZigZagUnlock", 4);
    // Level 3 lies below the unlock value 4, so a highlight placed on the last open level instead
    // of the current one would fail.
    prefs->SetInt("ZigZagLevel", 3);
    MainmenuHandler* m = StartMenu();
    auto& recs = *m->_ModeHandler;
    m->ModeSelection_Sate();
    Frame();
    for (size_t i = 0; i < recs.size(); ++i)
        EXPECT_EQ(flow::HighlightOn(recs[i].Modes.get()), i == 2) << "mode " << i;

    m->SelectMode(2);
    Frame();
    for (size_t l = 0; l < 10; ++l) {
        EXPECT_EQ(flow::HighlightOn(recs[2].Levels[l].get()), l == 3) << "level " << l;
        EXPECT_EQ(recs[2].Levels[l]->transform().Find("Glow")->object().activeSelf(), l == 3) << "level " << l;
    }
    EXPECT_EQ(LevelsOpen(m, 2), Open(4));
    // The animation layer plays the highlight only while it is on.
    auto* anim = recs[2].Levels[3]->GetComponent<eng::anim::Animator>();
    // Asserted because the next line dereferences it.
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Highlight"));
}
