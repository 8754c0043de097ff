/*
 * Runs the menu from its first screen to the loading of a match as a state machine: a registered
 * operation sets _MainState, and UpdateUi hides the main panels, shows the one for the state and
 * starts its timers and routines. ModesCount, LevelsCount and VehiclesCount hold the current
 * choice in memory, while the preferences hold what outlives the scene: selections, prices, coins
 * and unlocks. OnCreate has to load those before OnStart draws the first screen. Routines read the
 * choice when they resume after their wait, not when they are started.
 */
#include "flow/MainmenuHandler.h"

#include "engine/core/Assert.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "engine/ui/Selectable.h"
#include "flow/AdRequests.h"
#include "flow/MenuControls.h"
#include "flow/PrefKeys.h"

#include <fmt/format.h>
#include <climits>

using eng::Prefs;
using eng::SceneObject;

namespace {

// Records of the last menu created in this run; outlive the menu scene.
thread_local std::shared_ptr<const std::vector<MainmenuHandler::ModeHandler>> t_records;

constexpr float kPanelCloseDelay = 0.8f;    // store and settings open/close after the button's sound
constexpr float kInterstitialDelay = 2.0f;  // mode selection and loading show an ad this late
constexpr float kExtraLoadingTime = 5.0f;   // the overlay on entering mode selection
constexpr float kLoadingTime = 5.0f;        // the loading screen before the match loads
constexpr float kLogoBrightTime = 1.5f;
constexpr float kLogoDullTime = 0.9f;
constexpr const char* kMatchScene = "2.ShootWall";
constexpr const char* kModeScenes[] = {"Duel", "Keeper", "Demo"}; // modes 1, 2, 3

void Show(const eng::Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->SetActive(on);
}

} // namespace

// Hands out shared ownership of a read-only view, so a caller may keep the records after the menu
// is destroyed. Null until OnCreate has run on the calling thread, since the slot is thread_local.
std::shared_ptr<const std::vector<MainmenuHandler::ModeHandler>> MainmenuHandler::ModeRecords() {
    return t_records;
}

MainmenuHandler::MainmenuHandler() = default;

// Looks the record up from ModesCount on each call, so it follows a mode change at once. Null
// means the index is outside the records; the pointer goes into the vector and would dangle if the
// vector grew.
MainmenuHandler::ModeHandler* MainmenuHandler::CurrentMode() {
    if (ModesCount < 0 || ModesCount >= static_cast<int>(_ModeHandler->size())) return nullptr;
    return &(*_ModeHandler)[static_cast<size_t>(ModesCount)];
}

// SelectMode stores its argument as given, so the number goes through ValidIndex before use. With
// no records the result is no index at all, which is why ModeUnlock and UnlockLevels test for
// empty first.
int MainmenuHandler::SavedModeIndex() {
    return flow::ValidIndex(Prefs::GetInt(PrefKeys::SelectedMode), _ModeHandler->size(), PrefKeys::SelectedMode);
}

// ---------------------------------------------------------------- lifecycle

void MainmenuHandler::OnCreate() {
    // Diagnostic lines about the scene's starting mode.
    if (ModeHandler* m = CurrentMode()) {
        eng::Log(fmt::format("Levels player pref{}", Prefs::GetInt(m->LevelPlayerPref)));
        eng::Log(fmt::format("Levels player pref unlock{}", Prefs::GetInt(m->UnlockPlayerPref)));
    }

    instance = this;
    t_records = _ModeHandler;

    // The saved selection of mode and its level.
    ModesCount = SavedModeIndex();
    LevelsCount = 0;
    if (ModeHandler* m = CurrentMode()) {
        LevelsCount = Prefs::GetInt(m->LevelPlayerPref);
        if (!m->Levels.empty())
            LevelsCount = flow::ValidIndex(LevelsCount, m->Levels.size(), m->LevelPlayerPref.c_str());
    }

    // Prices are seeded into the store once per install; afterwards the store rules.
    if (Prefs::GetInt(PrefKeys::SetState) == 0) {
        // SetState is written after the prices and marks the seeding as done. Without that mark
        // each menu start would put the scene's prices back over the zeros stored by GrantVehicle
        // and RewardUnlockModes: a price of 500 cleared by a purchase would be 500 again.
        for (size_t i = 0; i < VehiclePrice.size(); ++i)
            Prefs::SetInt(PrefKeys::VehiclePrice(static_cast<int>(i)), VehiclePrice[i]);
        for (size_t m = 0; m < ModePrice.size(); ++m)
            Prefs::SetInt(PrefKeys::ModePrice(static_cast<int>(m)), ModePrice[m]);
        Prefs::SetInt(PrefKeys::SetState, 1);
    }

    TotalCoins = Prefs::GetInt(PrefKeys::Coins);
    if (TotalPrice) TotalPrice->text = std::to_string(TotalCoins);

    for (size_t i = 0; i < VehiclePrice.size(); ++i)
        VehiclePrice[i] = Prefs::GetInt(PrefKeys::VehiclePrice(static_cast<int>(i)));
    for (size_t m = 0; m < ModePrice.size(); ++m)
        ModePrice[m] = Prefs::GetInt(PrefKeys::ModePrice(static_cast<int>(m)));

    RegisterOperations();
}

void MainmenuHandler::OnStart() {
    // Time scale and orientation are set through static calls and are not part of this scene, so
    // the menu sets its own: ParkingJamScene and ZigZagScene, for example, switch to portrait
    // before they leave.
    eng::Time::SetTimeScale(1);
    eng::Screen::SetOrientation(eng::Orientation::Landscape);
    UpdateUi();
}

void MainmenuHandler::OnDestroy() {
    // The shared slot clears itself; the records stay published for the match.
}

void MainmenuHandler::RegisterOperations() {
    // Callers must use the names exactly as spelled in the list below, ModeSelection_Sate
    // included. The inner lambda copies this and fn, since op and its parameters are gone by the
    // time an operation runs.
    auto op = [this](const char* name, void (MainmenuHandler::*fn)()) {
        RegisterOperation(std::string("MainmenuHandler.") + name, std::function<void()>([this, fn] { (this->*fn)(); }));
    };
    auto opInt = [this](const char* name, void (MainmenuHandler::*fn)(int)) {
        RegisterOperation(std::string("MainmenuHandler.") + name,
                          std::function<void(int)>([this, fn](int v) { (this->*fn)(v); }));
    };
    op("MainMenu_State", &MainmenuHandler::MainMenu_State);
    op("Exit_State", &MainmenuHandler::Exit_State);
    op("No", &MainmenuHandler::No);
    op("Yes", &MainmenuHandler::Yes);
    op("VehicleSelection_State", &MainmenuHandler::VehicleSelection_State);
    op("ModeSelection_Sate", &MainmenuHandler::ModeSelection_Sate);
    op("LevelSelecion_State", &MainmenuHandler::LevelSelecion_State);
    op("Loading_State", &MainmenuHandler::Loading_State);
    op("Setting_State", &MainmenuHandler::Setting_State);
    op("SettingPanelClose", &MainmenuHandler::SettingPanelClose);
    op("Store", &MainmenuHandler::Store);
    op("StoreClose", &MainmenuHandler::StoreClose);
    op("Back", &MainmenuHandler::Back);
    op("SelectedState", &MainmenuHandler::SelectedState);
    op("Rateus_State", &MainmenuHandler::Rateus_State);
    op("PrivacyPolicy_State", &MainmenuHandler::PrivacyPolicy_State);
    op("MoreGames_State", &MainmenuHandler::MoreGames_State);
    op("RateUs", &MainmenuHandler::RateUs);
    op("Bright", &MainmenuHandler::Bright);
    op("Dull", &MainmenuHandler::Dull);
    op("DelayInterstitial", &MainmenuHandler::DelayInterstitial);
    op("DisableExtraLoading", &MainmenuHandler::DisableExtraLoading);
    op("Removeads", &MainmenuHandler::Removeads);
    op("Privacy", &MainmenuHandler::Privacy);
    opInt("SelectMode", &MainmenuHandler::SelectMode);
    opInt("Watchvideounlockmode", &MainmenuHandler::Watchvideounlockmode);
    op("RewardUnlockModes", &MainmenuHandler::RewardUnlockModes);
    op("RewardUnlockModes1", &MainmenuHandler::RewardUnlockModes1);
    opInt("SelectLevels", &MainmenuHandler::SelectLevels);
    op("ParkingJamScene", &MainmenuHandler::ParkingJamScene);
    op("ZigZagScene", &MainmenuHandler::ZigZagScene);
    op("FighitngScene", &MainmenuHandler::FighitngScene);
    op("LeftVehicleSelection", &MainmenuHandler::LeftVehicleSelection);
    op("RightVehicleSelection", &MainmenuHandler::RightVehicleSelection);
    op("BuyVehicle", &MainmenuHandler::BuyVehicle);
    op("UnlockWithWatchVideo", &MainmenuHandler::UnlockWithWatchVideo);
    op("UnlockWithWatchVideo1", &MainmenuHandler::UnlockWithWatchVideo1);
    op("WatchVideoUnlockVehicle", &MainmenuHandler::WatchVideoUnlockVehicle);
    op("SelectVehicle", &MainmenuHandler::SelectVehicle);
    op("Suiting_Click", &MainmenuHandler::Suiting_Click);
    op("Football_Click", &MainmenuHandler::Football_Click);
    op("Shirt_Click", &MainmenuHandler::Shirt_Click);
    op("Pants_Click", &MainmenuHandler::Pants_Click);
    op("Gloves_Click", &MainmenuHandler::Gloves_Click);
    op("Socks_Click", &MainmenuHandler::Socks_Click);
    op("Shoes_Click", &MainmenuHandler::Shoes_Click);
    opInt("Select_Football", &MainmenuHandler::Select_Football);
    opInt("Select_Shirt", &MainmenuHandler::Select_Shirt);
    opInt("Select_Pant", &MainmenuHandler::Select_Pant);
    opInt("Select_Shoes", &MainmenuHandler::Select_Shoes);
    opInt("Select_Shocks", &MainmenuHandler::Select_Shocks);
    opInt("Select_Gloves", &MainmenuHandler::Select_Gloves);
}

// ---------------------------------------------------------------- screens

void MainmenuHandler::SetState(MainStates s) {
    _MainState = s;
    UpdateUi();
}

// Clears the screens first and then lets the state show its own. Besides drawing, a case may start
// routines, timers and ad requests, so calling this again in the same state repeats that work.
void MainmenuHandler::UpdateUi() {
    Show(MainMenuPannel, false);
    Show(vehicleSelectionPannel, false);
    Show(ExitPannel, false);
    Show(ModeSelectionPannel, false);
    ModeHandler* mode = CurrentMode();
    if (mode) Show(mode->LevelSelectionPannel, false);

    switch (_MainState) {
    case MainStates::MainMenu: Show(MainMenuPannel, true); break;
    case MainStates::Exit: Show(ExitPannel, true); break;
    case MainStates::PrivacyPolicy: Show(PrivacyPolicyPannel, true); break;
    case MainStates::RateUs: Show(RateusPannel, true); break;
    case MainStates::SettingGame: Show(SettingPanel, true); break;
    case MainStates::VehicleSelection:
        VehicleSelectionEntry();
        Show(vehicleSelectionPannel, true);
        break;
    case MainStates::ModeSelection:
        eng::Log("Enter ModeSelection");
        // Hides the level panels of all modes, not just the current one: ModesCount may have moved
        // since a panel was opened, and the call before the switch then hides a different record's
        // panel.
        for (auto& m : *_ModeHandler) Show(m.LevelSelectionPannel, false);
        Show(ModeSelectionPannel, true);
        Show(ExtraLoadingPannel, true);
        // ModeUnlock sets the buttons a frame later, while the loading overlay is up. The ad is
        // asked for at 2 seconds, also under way before the overlay is lifted at 5.
        StartRoutine(ModeUnlock());
        Invoke("DelayInterstitial", kInterstitialDelay, [this] { DelayInterstitial(); });
        Invoke("DisableExtraLoading", kExtraLoadingTime, [this] { DisableExtraLoading(); });
        break;
    case MainStates::LevelSelection:
        eng::Log("ENter State LevelSelection");
        for (auto& m : *_ModeHandler) Show(m.LevelSelectionPannel, false);
        if (mode) Show(mode->LevelSelectionPannel, true);
        else eng::Logf("MainmenuHandler: no mode {} to show levels of", ModesCount);
        Show(ModeSelectionPannel, false);
        StartRoutine(UnlockLevels());
        // Asked for while the player picks a level, which leaves time for loading before the
        // Loading state asks to show an interstitial.
        flow::LoadInterstitial();
        break;
    case MainStates::Loading:
        Show(LoadingPannel, true);
        Invoke("DelayInterstitial", kInterstitialDelay, [this] { DelayInterstitial(); });
        break;
    case MainStates::MoreGames:
    default:
        break;
    }
}

void MainmenuHandler::MainMenu_State() { SetState(MainStates::MainMenu); }
void MainmenuHandler::Exit_State() { SetState(MainStates::Exit); }
void MainmenuHandler::No() { SetState(MainStates::MainMenu); }
void MainmenuHandler::Yes() { eng::Application::Quit(); }
void MainmenuHandler::VehicleSelection_State() { SetState(MainStates::VehicleSelection); }
void MainmenuHandler::LevelSelecion_State() { SetState(MainStates::LevelSelection); }
void MainmenuHandler::Setting_State() { SetState(MainStates::SettingGame); }

void MainmenuHandler::SettingPanelClose() {
    Invoke("SettingClose", kPanelCloseDelay, [this] { SettingClose(); });
}
void MainmenuHandler::SettingClose() { Show(SettingPanel, false); }
void MainmenuHandler::Store() {
    Invoke("StoreOpen", kPanelCloseDelay, [this] { StoreOpen(); });
}
void MainmenuHandler::StoreOpen() { Show(StorePanel, true); }
void MainmenuHandler::StoreClose() {
    Invoke("StoreClosePane", kPanelCloseDelay, [this] { StoreClosePane(); });
}
void MainmenuHandler::StoreClosePane() { Show(StorePanel, false); }

// Steps one screen back: levels to modes, modes to players, players to the main menu. Main menu
// and exit lead to each other, so repeated presses alternate between the two. The state is set
// directly and drawn once at the end.
void MainmenuHandler::Back() {
    switch (_MainState) {
    case MainStates::MainMenu: _MainState = MainStates::Exit; break;
    case MainStates::Exit: _MainState = MainStates::MainMenu; break;
    case MainStates::VehicleSelection: _MainState = MainStates::MainMenu; break;
    case MainStates::ModeSelection: _MainState = MainStates::VehicleSelection; break;
    case MainStates::LevelSelection: _MainState = MainStates::ModeSelection; break;
    case MainStates::MoreGames: _MainState = MainStates::MainMenu; break;
    case MainStates::SettingGame: _MainState = MainStates::MainMenu; break;
    default: break; // PrivacyPolicy, RateUs, Loading and anything else stay
    }
    UpdateUi();
}

// Opens a screen by number: StateCount 2, for example, gives the level selection. A number outside
// 0 to 3 keeps the state, but UpdateUi still runs and repeats the current screen's entry work.
void MainmenuHandler::SelectedState() {
    switch (StateCount) {
    case 0: _MainState = MainStates::MainMenu; break;
    case 1: _MainState = MainStates::ModeSelection; break;
    case 2: _MainState = MainStates::LevelSelection; break;
    case 3: _MainState = MainStates::VehicleSelection; break;
    default: break;
    }
    UpdateUi();
}

void MainmenuHandler::Rateus_State() { eng::Application::OpenURL(RateUsURL); }
void MainmenuHandler::PrivacyPolicy_State() { eng::Application::OpenURL(PrivacyPolicyURL); }
void MainmenuHandler::MoreGames_State() { eng::Application::OpenURL(MoreGamesURL); }
void MainmenuHandler::RateUs() { eng::Application::OpenURL(""); }

void MainmenuHandler::Bright() {
    Show(LogoBright, true);
    Invoke("Dull", kLogoBrightTime, [this] { Dull(); });
}
void MainmenuHandler::Dull() {
    Show(LogoBright, false);
    Invoke("Bright", kLogoDullTime, [this] { Bright(); });
}

void MainmenuHandler::DelayInterstitial() { flow::ShowInterstitial(); }
void MainmenuHandler::DisableExtraLoading() { Show(ExtraLoadingPannel, false); }

// ---------------------------------------------------------------- modes and levels

void MainmenuHandler::SelectMode(int Modes) {
    // The preference and ModesCount both have to be set before SetState: UpdateUi opens the panel
    // of ModesCount, and UnlockLevels highlights a level in the saved mode's record.
    Prefs::SetInt(PrefKeys::SelectedMode, Modes);
    ModesCount = Modes;
    SetState(MainStates::LevelSelection);
}

// Only notes which mode is meant; RewardUnlockModes takes it from ModesCount. The saved mode is
// left as it was.
void MainmenuHandler::Watchvideounlockmode(int Modecountnew) { ModesCount = Modecountnew; }

void MainmenuHandler::RewardUnlockModes() {
    // Modes 0 to 4 can be opened by video, and only those the price table has.
    if (ModesCount < 0 || ModesCount > 4) return;
    if (ModesCount >= static_cast<int>(ModePrice.size())) {
        eng::Logf("MainmenuHandler: no price entry for mode {}; nothing unlocked", ModesCount);
        return;
    }
    // The price is the lock: storing 0 opens the mode for later runs too, and reading it back
    // keeps ModePrice equal to the store. ModeUnlock then has to run again, as it turns prices
    // into button states.
    Prefs::SetInt(PrefKeys::UnlockModes, ModesCount);
    const std::string key = PrefKeys::ModePrice(ModesCount);
    Prefs::SetInt(key, 0);
    ModePrice[static_cast<size_t>(ModesCount)] = Prefs::GetInt(key);
    StartRoutine(ModeUnlock());
}

eng::Routine MainmenuHandler::ModeUnlock() {
    co_await eng::NextFrame();
    // Each mode button goes straight to its state: locked (no touches, lock shown) unless
    // its price is 0.  A lock badge is never shown on an open mode, not even for a frame:
    // the badge's watch-video control asks for a rewarded video as it is shown.
    for (int i = 0; i < static_cast<int>(_ModeHandler->size()); ++i) {
        auto& m = (*_ModeHandler)[static_cast<size_t>(i)];
        // With prices 0 and 200 and three records, button 0 is open, button 1 is locked by its
        // price and button 2 is locked because it has no price entry.
        const bool open = i < static_cast<int>(ModePrice.size()) && ModePrice[static_cast<size_t>(i)] == 0;
        // Each highlight is cleared so that only the saved mode's button has one at the end. Child
        // 0 is the lock badge here; on a level button it is child 1.
        flow::SetHighlight(m.Modes.get(), false);
        flow::SetTouchable(m.Modes.get(), open);
        flow::SetChildShown(m.Modes.get(), 0, !open);
    }
    for (int i = 0; i < static_cast<int>(_ModeHandler->size()); ++i)
        if (i < static_cast<int>(ModePrice.size()) && ModePrice[static_cast<size_t>(i)] == 0)
            eng::Log(fmt::format("Enter unlock{}", i));
    if (!_ModeHandler->empty())
        flow::SetHighlight((*_ModeHandler)[static_cast<size_t>(SavedModeIndex())].Modes.get(), true);
}

eng::Routine MainmenuHandler::UnlockLevels() {
    co_await eng::NextFrame();
    ModeHandler* mode = CurrentMode();
    if (!mode) {
        eng::Logf("MainmenuHandler: no mode {} to unlock levels of", ModesCount);
        co_return;
    }
    // Starts from all levels locked, so the loop further down only has to open buttons and nothing
    // stays open from an earlier visit.
    for (auto& l : mode->Levels) {
        flow::SetTouchable(l.get(), false);
        flow::SetChildShown(l.get(), 1, true);
    }
    // Levels 0 to the unlock key are open.  A stored value the game never writes is
    // taken as the nearest valid one: below 0 opens level 0, past the buttons opens all.
    const int buttons = static_cast<int>(mode->Levels.size());
    int unlocked = Prefs::GetInt(mode->UnlockPlayerPref);
    if (unlocked < 0) {
        eng::Logf("MainmenuHandler: {} = {} is below 0; using 0", mode->UnlockPlayerPref, unlocked);
        unlocked = 0;
    }
    // The bound is inclusive, since the key holds the highest open level and not a count: 0 opens
    // one button, 3 opens levels 0 to 3. With 10 buttons and a stored 12, levels 0 to 9 open, and
    // j = 10 logs and stops before it would index past the list.
    for (int j = 0; j <= unlocked; ++j) {
        if (j >= buttons) {
            eng::Logf("MainmenuHandler: {} = {} is past the {} level buttons; all are open",
                      mode->UnlockPlayerPref, unlocked, buttons);
            break;
        }
        flow::SetTouchable(mode->Levels[static_cast<size_t>(j)].get(), true);
        flow::SetChildShown(mode->Levels[static_cast<size_t>(j)].get(), 1, false);
    }
    // The highlight follows the saved mode's record, as the mode panel does.
    if (_ModeHandler->empty()) co_return;
    auto& saved = (*_ModeHandler)[static_cast<size_t>(SavedModeIndex())];
    if (saved.Levels.empty()) co_return;
    // LevelsCount was set for the current mode, which need not be the saved one, so it is checked
    // against the list it indexes here.
    const int level = flow::ValidIndex(LevelsCount, saved.Levels.size(), "LevelsCount");
    flow::SetHighlight(saved.Levels[static_cast<size_t>(level)].get(), true);
}

void MainmenuHandler::SelectLevels(int Levels) {
    ModeHandler* mode = CurrentMode();
    if (!mode) {
        eng::Logf("MainmenuHandler: no mode {} to select level {} of", ModesCount, Levels);
        return;
    }
    // The key comes from the mode's record, and OnCreate reads the level back through it. Without
    // a record there is no key, so the method returns before this and the loading screen stays
    // closed.
    Prefs::SetInt(mode->LevelPlayerPref, Levels);
    LevelsCount = Levels;
    for (size_t i = 0; i < mode->Levels.size(); ++i) eng::Log(fmt::format("lengh{}", LevelsCount));
    Loading_State();
}

// Setting the Loading state alone would show the panel and ask for the ad but load nothing; the
// routine started here changes the scene.
void MainmenuHandler::Loading_State() {
    SetState(MainStates::Loading);
    StartRoutine(LoadGamePlay());
}

// ModesCount is read only after the 5 seconds, so it must keep the chosen mode until then. The
// scene table starts at mode 1, hence the shift by one: mode 2 takes entry 1, "Keeper".
eng::Routine MainmenuHandler::LoadGamePlay() {
    co_await eng::WaitSeconds(kLoadingTime);
    // The free-kick mode loads its match; modes 1 to 3 load the duel, the keeper
    // mode and the demonstration.  Other modes keep the loading screen.
    if (ModesCount == 0) world().LoadScene(kMatchScene);
    else if (ModesCount >= 1 && ModesCount <= 3) world().LoadScene(kModeScenes[ModesCount - 1]);
}

// Enters mode 1 directly, without the level screen. Only ModesCount changes, so the saved mode and
// level stay as they were; it has to be set before Loading_State, whose redraw and routine both
// read it.
void MainmenuHandler::ParkingJamScene() {
    ModesCount = 1;
    eng::Screen::SetOrientation(eng::Orientation::Portrait);
    Loading_State();
}
void MainmenuHandler::ZigZagScene() {
    ModesCount = 2;
    eng::Screen::SetOrientation(eng::Orientation::Portrait);
    Loading_State();
}
void MainmenuHandler::FighitngScene() {
    ModesCount = 3;
    Loading_State();
}

// ---------------------------------------------------------------- player selection

void MainmenuHandler::HideAllVehicles() {
    for (auto& v : vehicles) Show(v, false);
}

// Shows one of two sets of controls: lock, price and both buy buttons, or the VehicleSelection
// object. A price other than 0 means locked, while an index past the price list counts as
// unlocked, the reverse of what ModeUnlock does with modes.
void MainmenuHandler::ApplyVehicleViewState() {
    const bool locked = VehiclesCount >= 0 && VehiclesCount < static_cast<int>(VehiclePrice.size()) &&
                        VehiclePrice[static_cast<size_t>(VehiclesCount)] != 0;
    Show(Vehiclelock, locked);
    if (VehiclePriceText) VehiclePriceText->SetEnabled(locked);
    Show(VehicleSelection, !locked);
    Show(vehicleBuyButton, locked);
    Show(VehicleBuyVideoButton, locked);
}

void MainmenuHandler::VehicleSelectionEntry() {
    HideAllVehicles();
    if (!vehicles.empty()) {
        const int saved = flow::ValidIndex(Prefs::GetInt(PrefKeys::SelectedVehicle), vehicles.size(),
                                           PrefKeys::SelectedVehicle);
        Show(vehicles[static_cast<size_t>(saved)], true);
        // The browsing index is put in range here because the last line of this method indexes the
        // list with it.
        VehiclesCount = flow::ValidIndex(VehiclesCount, vehicles.size(), "VehiclesCount");
    }
    ApplyVehicleViewState();
    Show(NotEnoughCash, false);
    if (!vehicles.empty()) Show(vehicles[static_cast<size_t>(VehiclesCount)], true);
}

// The player at the browsing index, with its price and lock state.
void MainmenuHandler::ShowBrowsedVehicle() {
    // Needs at least one player, as the list is indexed further down without a test; the left and
    // right steps return before calling this when it is empty. The price text changes only for an
    // index that has a price.
    VehiclesCount = flow::ValidIndex(VehiclesCount, vehicles.size(), "VehiclesCount");
    if (VehiclePriceText && VehiclesCount < static_cast<int>(VehiclePrice.size()))
        VehiclePriceText->text = std::to_string(VehiclePrice[static_cast<size_t>(VehiclesCount)]);
    ApplyVehicleViewState();
    Show(NotEnoughCash, false);
    Show(vehicles[static_cast<size_t>(VehiclesCount)], true);
}

void MainmenuHandler::LeftVehicleSelection() {
    --VehiclesCount;
    HideAllVehicles();
    // Wraps from the first player to the last: with 4 players, index 0 becomes -1 and then 3. With
    // none the wrap would leave -1, so the next line puts the index back to 0.
    if (VehiclesCount < 0) VehiclesCount = static_cast<int>(vehicles.size()) - 1;
    if (vehicles.empty()) { VehiclesCount = 0; return; }
    ShowBrowsedVehicle();
}

void MainmenuHandler::RightVehicleSelection() {
    ++VehiclesCount;
    HideAllVehicles();
    // Wraps from the last player to the first: with 4 players, index 3 becomes 4 and then 0.
    if (VehiclesCount >= static_cast<int>(vehicles.size())) VehiclesCount = 0;
    if (vehicles.empty()) return;
    ShowBrowsedVehicle();
}

void MainmenuHandler::ShowOwnedVehicleState() {
    Show(Vehiclelock, false);
    if (VehiclePriceText) VehiclePriceText->SetEnabled(false);
    Show(VehicleSelection, true);
    Show(vehicleBuyButton, false);
    Show(VehicleBuyVideoButton, false);
}

// Clears a player's price, shows it owned when it is the one on screen, refreshes the
// coins and marks the player as bought (the shared tail of a purchase and a video unlock).
void MainmenuHandler::GrantVehicle(int player) {
    // The player must be an index of VehiclePrice, as it is used here without a test; BuyVehicle
    // and both video unlocks check the range first. Coins are read from the store, so a purchase
    // has to write its new balance before calling.
    const std::string key = PrefKeys::VehiclePrice(player);
    Prefs::SetInt(key, 0);
    VehiclePrice[static_cast<size_t>(player)] = Prefs::GetInt(key);
    if (player == VehiclesCount) ShowOwnedVehicleState();
    TotalCoins = Prefs::GetInt(PrefKeys::Coins);
    if (TotalPrice) TotalPrice->text = std::to_string(TotalCoins);
    // The lock state in this class goes by the price; this key is a separate mark that the player
    // was obtained, by coins or by video.
    Prefs::SetInt(PrefKeys::Vehicle(player), 1);
    Show(UnlockVehiclePannel, true);
}

void MainmenuHandler::GrantBrowsedVehicle() { GrantVehicle(VehiclesCount); }

void MainmenuHandler::BuyVehicle() {
    if (VehiclesCount < 0 || VehiclesCount >= static_cast<int>(VehiclePrice.size())) {
        eng::Logf("MainmenuHandler: no price for player {}; nothing bought", VehiclesCount);
        return;
    }
    const int price = VehiclePrice[static_cast<size_t>(VehiclesCount)];
    // The price comes from the saved progress: one below zero would pay the player, and
    // one held at the top of the range (the file had more than an int) is no price.
    if (price < 0 || price == INT_MAX) {
        eng::Logf("MainmenuHandler: player {}'s price {} in the saved progress is not a price; it stays locked",
                  VehiclesCount, price);
        return;
    }
    // With 500 coins and a price of 300, 200 are left. With 299 coins only the NotEnoughCash
    // notice appears and nothing is written.
    const int coins = Prefs::GetInt(PrefKeys::Coins);
    if (coins < price) {
        Show(NotEnoughCash, true);
        return;
    }
    TotalCoins = coins - price; // 0 <= price <= coins: never beyond the range
    // Written before the grant, since GrantVehicle reloads TotalCoins from this key to draw the
    // balance; the other way round the old amount would be shown.
    Prefs::SetInt(PrefKeys::Coins, TotalCoins);
    GrantBrowsedVehicle();
}

void MainmenuHandler::UnlockWithWatchVideo() {
    if (VehiclesCount < 0 || VehiclesCount >= static_cast<int>(VehiclePrice.size())) {
        eng::Logf("MainmenuHandler: no price for player {}; nothing unlocked", VehiclesCount);
        return;
    }
    GrantBrowsedVehicle();
    Show(NotEnoughCash, false);
}

// If the video was for player 2 and player 4 is on screen when it ends, player 2's price becomes 0
// while the controls keep showing player 4's state. The unlock panel appears either way.
void MainmenuHandler::UnlockWithWatchVideoFor(int player) {
    if (player == VehiclesCount) {
        UnlockWithWatchVideo();
        return;
    }
    // Browsed on while the video played: the player asked for is unlocked, and the screen
    // (and so what Select stores) stays with the player now shown.
    if (player < 0 || player >= static_cast<int>(VehiclePrice.size())) {
        eng::Logf("MainmenuHandler: no price for player {}; nothing unlocked", player);
        return;
    }
    GrantVehicle(player);
    Show(NotEnoughCash, false);
}

void MainmenuHandler::SelectVehicle() {
    Prefs::SetInt(PrefKeys::SelectedVehicle, VehiclesCount);
    ModeSelection_Sate();
}

void MainmenuHandler::ModeSelection_Sate() {
    // UpdateUi hides the selection panel but not the player figures, so they are cleared here
    // before the mode screen opens.
    HideAllVehicles();
    SetState(MainStates::ModeSelection);
    // Stores the browsed player as the selected one, so entering the mode screen this way confirms
    // the choice. Back and SelectedState set the state themselves and leave the stored player
    // alone.
    Prefs::SetInt(PrefKeys::SelectedVehicle, VehiclesCount);
    eng::Log("Mode Selection State");
}

// ---------------------------------------------------------------- outfit

void MainmenuHandler::HideGarmentPanels() {
    Show(_PlayerHandler.Shoes_Pannel, false);
    Show(_PlayerHandler.Socks_Pannel, false);
    Show(_PlayerHandler.Gloves_Pannel, false);
    Show(_PlayerHandler.Pant_Pannel, false);
    Show(_PlayerHandler.Shirt_Pannel, false);
}

// Flips Suitbool and shows or hides the suiting panel by its new value. The garment panels and the
// football panel are closed first, whichever way the flag goes.
void MainmenuHandler::Suiting_Click() {
    HideGarmentPanels();
    Show(_PlayerHandler._FootballPannel, false);
    Suitbool = !Suitbool;
    Show(_PlayerHandler._SuitingPannel, Suitbool);
}

void MainmenuHandler::Football_Click() {
    HideGarmentPanels();
    Show(_PlayerHandler._SuitingPannel, false);
    Footballbool = !Footballbool;
    Show(_PlayerHandler._FootballPannel, Footballbool);
}

void MainmenuHandler::Shirt_Click() { HideGarmentPanels(); Show(_PlayerHandler.Shirt_Pannel, true); }
void MainmenuHandler::Pants_Click() { HideGarmentPanels(); Show(_PlayerHandler.Pant_Pannel, true); }
void MainmenuHandler::Gloves_Click() { HideGarmentPanels(); Show(_PlayerHandler.Gloves_Pannel, true); }
void MainmenuHandler::Socks_Click() { HideGarmentPanels(); Show(_PlayerHandler.Socks_Pannel, true); }
void MainmenuHandler::Shoes_Click() { HideGarmentPanels(); Show(_PlayerHandler.Shoes_Pannel, true); }

// Changes the material itself, so whatever is drawn with it changes too. A missing material or a
// number outside the list leaves the look as it was: with 5 textures, 0 to 4 are accepted. The
// choice is not written to the preferences.
void MainmenuHandler::SelectTexture(const std::shared_ptr<eng::Material>& m, const PlayerTextures& t, int counter,
                                    const char* what) {
    if (!FK_ASSERT(m, "the menu scene gives the player handler the figure's materials")) return;
    if (counter < 0 || counter >= static_cast<int>(t._Texture.size())) {
        eng::Logf("MainmenuHandler: no {} texture {}", what, counter);
        return;
    }
    m->SetMainTexture(t._Texture[static_cast<size_t>(counter)]);
}

// This selector and the five after it must each pair a material with its own texture list, as
// SelectTexture cannot tell a shirt texture from a shoe texture.
void MainmenuHandler::Select_Football(int Counter) {
    SelectTexture(_PlayerHandler._FootballMaterial, _PlayerHandler._FootballTexture, Counter, "football");
}
void MainmenuHandler::Select_Shirt(int Counter) {
    SelectTexture(_PlayerHandler.ShirtMaterial, _PlayerHandler._ShirtTextures, Counter, "shirt");
}
void MainmenuHandler::Select_Pant(int Counter) {
    SelectTexture(_PlayerHandler.PantMaterial, _PlayerHandler._PantTextures, Counter, "pant");
}
void MainmenuHandler::Select_Shoes(int Counter) {
    SelectTexture(_PlayerHandler.ShoesMaterial, _PlayerHandler._ShoesTextures, Counter, "shoes");
}
void MainmenuHandler::Select_Shocks(int Counter) {
    SelectTexture(_PlayerHandler.SocksMaterial, _PlayerHandler._SocksTextures, Counter, "socks");
}
void MainmenuHandler::Select_Gloves(int Counter) {
    SelectTexture(_PlayerHandler.GlovesMaterial, _PlayerHandler._GlovesTextures, Counter, "gloves");
}
