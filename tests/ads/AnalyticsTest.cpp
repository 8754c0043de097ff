// Analytics members and names, the design-event hook and the game-event hooks.
#include "AdsFixture.h"
#include "engine/analytics/Analytics.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

using G = AdmobGAEvents;

// Runs without a manager so that the only events recorded are the ones each GA_Log call sends. Ten
// sampled members must arrive under their exact names, then the silent ones must leave both
// records empty.
TEST(AnalyticsNames, GA_LogHandsTheMembersNameToTheHook) {
    AdsOptions o;
    o.createManager = false;
    AdsWorld w(o);
    struct Case { G member; const char* name; };
    const Case cases[] = {
        {G::InterstitialAdLoadedMedium, "Admob_iAd_Loaded_M_Ecpm"},
        {G::VideoAdLoaded_L_ECPM, "Admob_vAd_Loaded_L_ECPM"},
        {G::InterstitialAdNoInventorylow, "Admob_iAd_NoInventory_L_Ecpm"},
        {G::InterstitialAdClicked, "Admob_iAd_Clicked"},
        {G::RewardedAdFailedToShow, "Admob_rAd_RewardFailedToShow"},
        {G::RewardedAdLoaded_H_Ecpm, "Admob_rAd_Loaded_H_Ecpm"},
        {G::AdaptersNotInitialized, "Admob_Adapters_NotInitialized"},
        {G::LoadSmallSmartBanner_M_Ecpm, "Admob_SMB_Request_M_Ecpm"},
        {G::MediumBannerDisplayed_L_Ecpm, "Admob_MB_Displayed_L_Ecpm"},
        {G::Initializing, "Admob_Initializing"},
    };
    for (const Case& c : cases) {
        // Clearing first makes the comparison prove that one call gives exactly one event;
        // leftovers from the previous case would fail it.
        w.Clear();
        AdmobGA_Helper::GA_Log(c.member);
        EXPECT_EQ(w.designEvents, std::vector<std::string>{c.name}) << MemberName(c.member);
    }
    // Members without a name, and values outside the enumeration, send nothing.
    for (G silent : {G::RewardedAdLoaded_M_Ecpm, G::RewardedAdReward_L_ECPM, G::SmallBannerClosed_H_Ecpm,
                     G::MediumBannerClosed_L_Ecpm, G::SmallBannerClicked, G::RewardedInterstitialAdReward,
                     G::SmallBannerOflline, G::RewardOFline, static_cast<G>(162), static_cast<G>(-1)}) {
        w.Clear();
        AdmobGA_Helper::GA_Log(silent);
        EXPECT_TRUE(w.designEvents.empty()) << static_cast<int>(silent);
        EXPECT_TRUE(w.debug.empty());
    }
    // This member takes another route: its text goes to the debug log and the design-event hook
    // stays empty.
    w.Clear();
    AdmobGA_Helper::GA_Log(G::InterstialOffline);
    EXPECT_TRUE(w.designEvents.empty());
    EXPECT_EQ(w.debug, std::vector<std::string>{"GG >> Admob_iad_ShowCall_Offline"});
    // Nothing reaches the analytics service from the ad hook.
    EXPECT_TRUE(eng::Analytics::Current().events().empty());
}

// Every member against the list of the vocabulary kept beside this test: its value,
// its name, and the one event name GA_Log hands on (or none).
TEST(AnalyticsNames, EveryMemberSendsExactlyItsListedName) {
    AdsOptions o;
    o.createManager = false;
    AdsWorld w(o);
    std::ifstream in(std::string(FK_SOURCE_DIR) + "/tests/ads/analytics_events.txt");
    ASSERT_TRUE(in) << "the list of event names";
    int rows = 0, named = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and lines starting with # are not counted in rows, so they may stand
        // anywhere in the list.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int value = -1;
        std::string member, name;
        ASSERT_TRUE(fields >> value >> member >> name) << line;
        // rows doubles as the expected next value. If the line for 5 were missing, the line for 6
        // would be read while rows is 5 and fail here, as would every line after it.
        EXPECT_EQ(value, rows) << "the list goes value by value";
        const G g = static_cast<G>(value);
        EXPECT_EQ(MemberName(g), member) << value;
        w.Clear();
        AdmobGA_Helper::GA_Log(g);
        // A dash stands for a member that sends no design event.
        if (name == "-") {
            EXPECT_TRUE(w.designEvents.empty()) << member;
        } else {
            EXPECT_EQ(w.designEvents, std::vector<std::string>{name}) << member;
            ++named;
        }
        ++rows;
    }
    // Catches a list that stops early, which the line-by-line checks above would pass.
    EXPECT_EQ(rows, kAdmobGAEventsCount);
    EXPECT_EQ(named, 134);
}

// Checks the tables without sending anything: members run from 0 to 161, each needs a member name,
// and 134 have an event name, which leaves 28 without one.
TEST(AnalyticsNames, TheEnumerationHas162MembersOf134Named) {
    int named = 0;
    for (int v = 0; v < kAdmobGAEventsCount; ++v) {
        EXPECT_FALSE(MemberName(static_cast<G>(v)).empty()) << v;
        if (EventName(static_cast<G>(v))) ++named;
    }
    EXPECT_EQ(named, 134);
    EXPECT_EQ(static_cast<int>(G::RewardOFline), 161);
    EXPECT_EQ(MemberName(G::InterstialOffline), "InterstialOffline");
}

TEST(AnalyticsHooks, DesignEventNamesAndGameEvents) {
    AdsOptions o;
    o.createManager = false;
    AdsWorld w(o);
    // LogDesignEvent turns colons into underscores before the hook sees the name, so
    // Shop:Open:Ball arrives as Shop_Open_Ball.
    Constant::LogDesignEvent("Shop:Open:Ball");
    AdmobGA_Helper::LogGAEvent("Free_form");
    EXPECT_EQ(w.designEvents, (std::vector<std::string>{"Shop_Open_Ball", "Free_form"}));

    // These calls are checked in the analytics service's event list rather than at the hook. Seven
    // calls give six entries, because FirebaseEvent adds nothing, and the started, failed and
    // completed texts differ in wording.
    Constant::MissionOrLevelStartedEventLog("Wall", 7);
    Constant::MissionOrLevelFailEventLog("Wall", 7);
    Constant::MissionOrLevelCompletedEventLog("Wall", 7);
    Constant::ItemPurchaseEventLog("Ball", 500);
    Constant::OpenShopEventLog();
    Constant::DesignEvent("Custom");
    Constant::FirebaseEvent("ignored");
    EXPECT_EQ(eng::Analytics::Current().events(),
              (std::vector<std::string>{"LevelStarted_Wall_Level_7", "LevelFail_Wall_Level_Number_7",
                                        "LevelComplete_Wall_Level_7", "Item_Ball_Price500", "OpenShop", "Custom"}));
}
