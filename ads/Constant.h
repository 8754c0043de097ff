#pragma once
// The game's analytics hooks: custom events to the engine's analytics service,
// and the ad analytics hook LogDesignEvent, which forms a name and sends nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct Constant {
    /// The ad analytics hook: colons become underscores; nothing is sent.
    static void LogDesignEvent(std::string eventName);
    /// Sends a custom event named `Message` (no parameters) to the analytics service.
    static void LogEvent(const std::string& Message);
    static void DesignEvent(const std::string& str);
    static void OpenShopEventLog();
    static void MissionOrLevelStartedEventLog(const std::string& GameMode, int32_t LevelNumber);
    static void MissionOrLevelFailEventLog(const std::string& GameMode, int32_t LevelNumber);
    static void MissionOrLevelCompletedEventLog(const std::string& GameMode, int32_t LevelNumber);
    static void ItemPurchaseEventLog(const std::string& ItemName, int32_t ItemPrice);
    static void FirebaseEvent(const std::string& /*str*/) {}

    /// Sees the final name LogDesignEvent formed (tests; nullptr to stop).
    static inline thread_local std::function<void(std::string_view)> designEventWatcher;

    // Names declared for game analytics; nothing reads them.
    static constexpr const char* GA_MainMenu = "MainMenu";
    static constexpr const char* GA_ModeSelection = "ModeSelection";
    static constexpr const char* GA_LevelSelection = "LevelSelection";
    static constexpr const char* GA_PlayerSelection = "PlayerSelection";
    static constexpr const char* GA_Loading = "Loading";
    static constexpr const char* GA_Gameplay = "Gameplay";
    static constexpr const char* GA_LevelComplete = "LevelComplete";
    static constexpr const char* GA_LevelFail = "LevelFail";
    static constexpr const char* GA_Pause = "Pause";
    static constexpr const char* GA_Store = "Store";
    static constexpr const char* GA_Settings = "Settings";
    static constexpr const char* GA_RateUs = "RateUs";
    static constexpr const char* GA_MoreGames = "MoreGames";
    static constexpr const char* GA_PrivacyPolicy = "PrivacyPolicy";
};
