#pragma once
// The main menu's controller: loads the saved progress when the menu scene is
// created and runs the menu's screen state machine (main menu, exit, player
// selection with the outfit editor, mode selection, level selection, loading,
// settings and the information screens).  Every state change is followed by a
// refresh that hides the main panels and shows the one of the new state,
// running that state's entry work.  Everything it does is started by a control,
// a delayed call, its creation or its first activation; it has no per-frame work.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include <memory>
#include <string>
#include <vector>

namespace eng { class Material; class SceneObject; class Texture; }
namespace eng::ui { class Text; }

class MainmenuHandler : public eng::Component {
public:
    /// The menu's screen states.
    enum class MainStates : int {
        MainMenu = 0,
        Exit = 1,
        PrivacyPolicy = 2,
        RateUs = 3,
        VehicleSelection = 4,
        ModeSelection = 5,
        LevelSelection = 6,
        Loading = 7,
        MoreGames = 8,
        SettingGame = 9,
    };

    /// One game mode: its button, its level panel and buttons, and the names of
    /// its two saved keys.  Plain scene data; the match reads the key names after
    /// the menu scene is gone (see ModeRecords).
    struct ModeHandler {
        /// The mode's button: an image, a button and an animator; its first child is the lock icon.
        eng::Ref<eng::SceneObject> Modes;
        eng::Ref<eng::SceneObject> LevelSelectionPannel;
        /// Level buttons, index = level: a button, an image and an animator each; the second
        /// child is the lock icon.
        std::vector<eng::Ref<eng::SceneObject>> Levels;
        std::string LevelPlayerPref;  ///< name of the mode's level key
        std::string UnlockPlayerPref; ///< name of the mode's unlock key
    };

    /// A list of textures of one garment or of the ball.
    struct PlayerTextures {
        std::vector<std::shared_ptr<eng::Texture>> _Texture;
    };
    /// The outfit editor: the two top panels, and per garment its panel, material and textures.
    struct PlayerHandler {
        eng::Ref<eng::SceneObject> _SuitingPannel, _FootballPannel;
        eng::Ref<eng::SceneObject> Shirt_Pannel, Pant_Pannel, Shoes_Pannel, Gloves_Pannel, Socks_Pannel;
        /// Shared materials of the footballer models: a texture choice dresses every model.
        std::shared_ptr<eng::Material> ShirtMaterial, PantMaterial, ShoesMaterial, GlovesMaterial, SocksMaterial;
        std::shared_ptr<eng::Material> _FootballMaterial;
        PlayerTextures _ShirtTextures, _PantTextures, _ShoesTextures, _GlovesTextures, _SocksTextures;
        PlayerTextures _FootballTexture;
    };

    MainmenuHandler();

    /// The menu controller of the live menu scene (null once that scene is gone).
    static inline thread_local eng::Shared<MainmenuHandler> instance;
    /// Selects the target of SelectedState; nothing in the game changes it.
    static inline thread_local int StateCount = 0;
    /// The per-mode records of the last menu created in this run.  They stay
    /// alive for the rest of the run so the match can read its key names after
    /// the menu scene has been unloaded; empty until a menu has been created.
    static std::shared_ptr<const std::vector<ModeHandler>> ModeRecords();

    // ---- scene data: screens ----
    MainStates _MainState = MainStates::MainMenu;
    eng::Ref<eng::SceneObject> MainMenuPannel, ExitPannel, PrivacyPolicyPannel, RateusPannel;
    eng::Ref<eng::SceneObject> vehicleSelectionPannel, ModeSelectionPannel, LoadingPannel;
    eng::Ref<eng::SceneObject> SettingPanel, StorePanel, ExtraLoadingPannel, LogoBright;
    eng::Ref<eng::ui::Text> TotalPrice; ///< shows TotalCoins
    int TotalCoins = 0;

    // ---- scene data: links (settings) ----
    std::string RateUsURL, PrivacyPolicyURL, MoreGamesURL;

    // ---- modes and levels ----
    /// One record per mode; the builder fills it.  Shared so it can outlive the menu.
    std::shared_ptr<std::vector<ModeHandler>> _ModeHandler = std::make_shared<std::vector<ModeHandler>>();
    std::vector<int> ModePrice; ///< 0 = open; mirrors "ModePrice" + index after creation
    int ModesCount = 0;         ///< current mode
    int LevelsCount = 0;        ///< current level of the current mode

    // ---- player selection ----
    std::vector<eng::Ref<eng::SceneObject>> vehicles;
    int VehiclesCount = 0;        ///< browsing index; a scene value, not loaded from the saved selection
    std::vector<int> VehiclePrice;///< 0 = owned; mirrors "VehiclePrice" + index after creation
    eng::Ref<eng::ui::Text> VehiclePriceText;
    eng::Ref<eng::SceneObject> Vehiclelock, VehicleSelection, vehicleBuyButton, VehicleBuyVideoButton;
    eng::Ref<eng::SceneObject> UnlockVehiclePannel, NotEnoughCash;
    PlayerHandler _PlayerHandler;
    bool Suitbool = false;
    bool Footballbool = false;

    // ---- lifecycle ----
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // ---- screens ----
    void UpdateUi();
    void MainMenu_State();
    void Exit_State();
    void No();
    void Yes();
    void VehicleSelection_State();
    void LevelSelecion_State();
    void Setting_State();
    void SettingPanelClose();
    void SettingClose();
    void Store();
    void StoreOpen();
    void StoreClose();
    void StoreClosePane();
    void Back();
    void SelectedState();
    void Rateus_State();
    void PrivacyPolicy_State();
    void MoreGames_State();
    void RateUs();
    void Bright();
    void Dull();
    void DelayInterstitial();
    void DisableExtraLoading();
    void Removeads() {}
    void Privacy() {}

    // ---- modes, levels, loading ----
    void SelectMode(int Modes);
    void Watchvideounlockmode(int Modecountnew);
    void RewardUnlockModes();
    void RewardUnlockModes1() { RewardUnlockModes(); }
    void SelectLevels(int Levels);
    void Loading_State();
    void ParkingJamScene();
    void ZigZagScene();
    void FighitngScene();
    eng::Routine ModeUnlock();
    eng::Routine UnlockLevels();
    eng::Routine LoadGamePlay();

    // ---- player selection ----
    void LeftVehicleSelection();
    void RightVehicleSelection();
    void BuyVehicle();
    void UnlockWithWatchVideo();
    void UnlockWithWatchVideo1() { UnlockWithWatchVideo(); }
    void WatchVideoUnlockVehicle() {}
    /// The reward of a video asked for player `player` (the one browsed at the press):
    /// unlocks that player; the screen keeps the player now browsed.
    void UnlockWithWatchVideoFor(int player);
    void SelectVehicle();
    void ModeSelection_Sate();

    // ---- outfit ----
    void Suiting_Click();
    void Football_Click();
    void Shirt_Click();
    void Pants_Click();
    void Gloves_Click();
    void Socks_Click();
    void Shoes_Click();
    void Select_Football(int Counter);
    void Select_Shirt(int Counter);
    void Select_Pant(int Counter);
    void Select_Shoes(int Counter);
    void Select_Shocks(int Counter);
    void Select_Gloves(int Counter);

    /// The current mode's record, or null when ModesCount names no record.
    ModeHandler* CurrentMode();

private:
    void RegisterOperations();
    void SetState(MainStates s);
    void VehicleSelectionEntry();
    void ApplyVehicleViewState();
    void ShowBrowsedVehicle();
    void ShowOwnedVehicleState();
    void GrantBrowsedVehicle();
    void GrantVehicle(int player);
    void HideAllVehicles();
    void HideGarmentPanels();
    void SelectTexture(const std::shared_ptr<eng::Material>& m, const PlayerTextures& t, int counter,
                       const char* what);
    /// "SelectedMode" as a valid record index (nearest valid value, with a log line).
    int SavedModeIndex();
};
