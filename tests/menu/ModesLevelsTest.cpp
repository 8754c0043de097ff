// Mode and level locks from the saved keys, choosing a level, the loading step,
// the mode video unlock, the scene shortcuts and stored values out of range.
#include "MenuFixture.h"
#include "engine/animation/Animator.h"
#include "flow/LoadScene.h"
#include "flow/MenuControls.h"
#include "flow/AdRequests.h"
#include "flow/ModeHandler.h"
#include "engine/ui/Graphic.h"
#include "tests/support/TestWorld.h"
#include <algorithm>
#include <fmt/format.h>

using S = MainmenuHandler::MainStates;

namespace {
std::vector<bool> LevelsOpen(MainmenuHandler* m, int mode) {
    std::vector<bool> out;
    for (auto& l : (*m->_ModeHandler)[size_t(mode)].Levels) {
        const bool open = MenuFixture::Touchable(l.get());
        EXPECT_EQ(open, !MenuFixture::ChildShown(l.get(), 1)) << "lock icon matches the lock";
        out.push_back(open);
    }
    return out;
}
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
    EXPECT_FALSE(Click("SelectLevels:4"));
    EXPECT_EQ(m->_MainState, S::LevelSelection);

    // Re-entering after progress recomputes the locks.
    prefs->SetInt("FreeKickUnlock", 6);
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
    EXPECT_EQ(Pref("FreeKickLevel"), 1);
    EXPECT_EQ(m->LevelsCount, 1);
    EXPECT_EQ(CountLogged("lengh1"), 10) << "one diagnostic line per level button";
    EXPECT_EQ(m->_MainState, S::Loading);
    EXPECT_EQ(Pref("FreeKickUnlock"), 5);
    Run(4.9f);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    Run(0.2f);
    EXPECT_EQ(world.activeScene(), "2.ShootWall");
}

TEST_F(MenuFixture, ModeVideoUnlockOpensTheChosenModeOnly) {
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    Run(5.1f);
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
    m->Watchvideounlockmode(4); // a mode with no scene of its own
    m->Loading_State();
    Run(6.0f);
    EXPECT_EQ(world.activeScene(), "MainMenu");
    EXPECT_TRUE(Shown("LoadingPannel"));
}

TEST_F(MenuFixture, StoredValuesOutOfRangeAreClampedWithALogLine) {
    struct Case { int selectedMode, levelKey, unlockKey, selectedVehicle; int mode, level, vehicle; };
    const Case cases[] = {
        {7, 3, 2, 0, 3, 3, 0},
        {-4, 0, 0, 9, 0, 0, 3},
        {0, 12, 40, -2, 0, 9, 0},
        {0, -5, -1, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedMode);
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
        p->SetInt(levelKeys[c.mode], c.levelKey);
        p->SetInt(unlockKeys[c.mode], c.unlockKey);
        ASSERT_TRUE(w.LoadSceneNow("MainMenu"));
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
        const bool clampedSomething =
            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("using") != l.npos; }) ||
            std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("past the") != l.npos; });
        EXPECT_TRUE(clampedSomething);
    }
}

TEST_F(MenuFixture, LoadSceneLoadsByNameAtTheNextFrame) {
    StartMenu();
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
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Highlight"));
}

// The lock badge carries the mode's watch-video control, which asks for a rewarded video
// when it is shown: with every mode open no badge is shown, not even for a frame, so no
// video is asked for; with one mode locked its badge asks.
TEST_F(MenuFixture, ModeSelectionAsksForARewardedVideoOnlyForLockedModes) {
    int rewarded = 0;
    const uint64_t id = flow::EventAdRequest.Add(nullptr, [&](flow::AdRequest r) {
        if (r == flow::AdRequest::LoadRewardedVideo) ++rewarded;
    });
    struct Case { const char* name; std::vector<int> locked; int asked; };
    for (const Case& c : {Case{"every mode open", {}, 0}, Case{"the duel locked", {1}, 1}}) {
        SCOPED_TRACE(c.name);
        prefs->SetInt("SetState", 1); // prices as stored below, not seeded again
        for (int mode = 0; mode < 4; ++mode) {
            const bool locked = std::find(c.locked.begin(), c.locked.end(), mode) != c.locked.end();
            prefs->SetInt("ModePrice" + std::to_string(mode), locked ? 1500 : 0);
        }
        MainmenuHandler* m = StartMenu();
        rewarded = 0;
        m->ModeSelection_Sate();
        for (int f = 0; f < 5; ++f) {
            Frame();
            for (int mode = 0; mode < 4; ++mode) {
                const bool locked = std::find(c.locked.begin(), c.locked.end(), mode) != c.locked.end();
                if (f > 0) {
                    EXPECT_EQ(ChildShown(Obj(fmt::format("SelectMode:{}", mode)), 0), locked) << mode;
                }
            }
        }
        EXPECT_EQ(rewarded, c.asked);
        if (!c.locked.empty()) {
            EXPECT_EQ(Obj("ModePrice1")->GetComponent<eng::ui::Text>()->text, "Unlocks Duel");
        }
    }
    flow::EventAdRequest.Remove(id);
}

// Level tiles of the free kick show the goals each level needs, a wall where it has one,
// and the stars kept for it.
TEST_F(MenuFixture, LevelTilesShowGoalsWallAndStars) {
    prefs->SetInt("FreeKickLevelStars0", 3);
    prefs->SetInt("FreeKickLevelStars2", 1);
    prefs->SetInt("FreeKickLevelStars4", 9); // not a value the game writes: shown as three
    MainmenuHandler* m = StartMenu();
    m->SelectMode(0);
    Frame();
    auto earned = [&](int level) {
        int n = 0;
        for (int k = 0; k < 3; ++k)
            n += Shown(fmt::format("SelectLevels:{}", level)) &&
                 Obj(fmt::format("SelectLevels:{}", level))->transform().Find(fmt::format("TileStar{}/Earned", k))->object().activeSelf();
        return n;
    };
    EXPECT_EQ(earned(0), 3);
    EXPECT_EQ(earned(1), 0);
    EXPECT_EQ(earned(2), 1);
    EXPECT_EQ(earned(4), 3);
    for (int level = 0; level < ModeHandler::kLevels; ++level) {
        eng::SceneObject* tile = Obj(fmt::format("SelectLevels:{}", level));
        const ModeHandler::LevelRow& row = ModeHandler::kLevelTable[level];
        EXPECT_EQ(tile->transform().Find("Goals")->object().GetComponent<eng::ui::Text>()->text,
                  row.goals == 1 ? "1 goal" : fmt::format("{} goals", row.goals));
        EXPECT_EQ(tile->transform().Find("Wall") != nullptr, row.wallKick) << level;
        EXPECT_EQ(tile->transform().Find("Label")->object().GetComponent<eng::ui::Text>()->text, std::to_string(level + 1));
    }
}
