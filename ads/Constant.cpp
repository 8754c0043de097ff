/*
 * Forms the game's event names and passes them on by two separate paths. LogDesignEvent cleans an
 * ad event name and shows it to the watcher, while the other functions build a name and end in
 * LogEvent, which calls the analytics service. Values such as the level or the price become part
 * of the name itself.
 */
#include "ads/Constant.h"
#include "ads/AdState.h"
#include "engine/analytics/Analytics.h"
#include <algorithm>
#include <fmt/format.h>

void Constant::LogDesignEvent(std::string eventName) {
    // Works on the by-value copy, so the caller's string keeps its colons: "ad:video:show" is seen
    // as "ad_video_show".
    std::replace(eventName.begin(), eventName.end(), ':', '_');
    if (designEventWatcher) designEventWatcher(eventName);
    // Where an analytics service for the ad events would be attached; it is
    // switched by Check_Firebase, and nothing is sent in either case.
    (void)DOD_AdIDs::Check_Firebase;
}

void Constant::LogEvent(const std::string& Message) { eng::Analytics::CustomEvent(Message); }
void Constant::DesignEvent(const std::string& str) { LogEvent(str); }
void Constant::OpenShopEventLog() { LogEvent("OpenShop"); }

void Constant::MissionOrLevelStartedEventLog(const std::string& GameMode, int32_t LevelNumber) {
    LogEvent(fmt::format("LevelStarted_{}_Level_{}", GameMode, LevelNumber));
}
void Constant::MissionOrLevelFailEventLog(const std::string& GameMode, int32_t LevelNumber) {
    // Mode "Cup" and level 3 give "LevelFail_Cup_Level_Number_3".
    LogEvent(fmt::format("LevelFail_{}_Level_Number_{}", GameMode, LevelNumber));
}
void Constant::MissionOrLevelCompletedEventLog(const std::string& GameMode, int32_t LevelNumber) {
    LogEvent(fmt::format("LevelComplete_{}_Level_{}", GameMode, LevelNumber));
}
void Constant::ItemPurchaseEventLog(const std::string& ItemName, int32_t ItemPrice) {
    // The price follows without an underscore: "Ball" at 50 gives "Item_Ball_Price50".
    LogEvent(fmt::format("Item_{}_Price{}", ItemName, ItemPrice));
}
