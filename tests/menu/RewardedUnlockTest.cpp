// The watch-video controls through the real ads manager on the sandbox network:
// the reward of a watched video opens the mode or player it was asked for.
#include "MenuFixture.h"

#include "ads/AdmobAdsManager.h"
#include "ads/AdsSetup.h"

class RewardedFixture : public MenuFixture {
protected:
    RewardedFixture() {
        eng::adsdk::AdNetworkConfig cfg;
        cfg.watchTime = 1.0;
        InstallAds(world, cfg);
        CreateAdsManagerObject(world);
    }
    /// Runs frames until a rewarded video is loaded (false after `limit` seconds).
    bool WaitForRewarded(float limit = 10) {
        for (float t = 0; t < limit; t += kDt) {
            if (AdmobAdsManager::Instance && AdmobAdsManager::Instance->IsRewardedAdReady()) return true;
            Frame();
        }
        return false;
    }
};

TEST_F(RewardedFixture, WatchedVideosOpenTheModeAndThePlayerAskedFor) {
    Run(1.0f); // the ad SDK initialises, as it does during the splash
    MainmenuHandler* m = StartMenu();
    m->ModeSelection_Sate();
    Run(5.1f);
    ASSERT_TRUE(WaitForRewarded());
    ASSERT_TRUE(Click("Watchvideounlockmode:3"));
    EXPECT_EQ(Pref("ModePrice3"), 4000) << "nothing before the video is watched";
    Run(3.0f);
    EXPECT_EQ(Pref("ModePrice3"), 0);
    EXPECT_EQ(Pref("UnlockModes"), 3);
    EXPECT_EQ(Pref("ModePrice1"), 1500);
    EXPECT_FALSE(Shown("Watchvideounlockmode:3")) << "an open mode offers no video";
    EXPECT_TRUE(Shown("Watchvideounlockmode:1"));

    m->VehicleSelection_State();
    m->LeftVehicleSelection(); // player 3
    ASSERT_TRUE(WaitForRewarded());
    ASSERT_TRUE(Click("UnlockWithWatchVideo"));
    m->RightVehicleSelection(); // browsing on while the video plays does not move the reward
    Run(3.0f);
    EXPECT_EQ(Pref("VehiclePrice3"), 0);
    EXPECT_EQ(Pref("Vehicle3"), 1);
    EXPECT_EQ(Pref("VehiclePrice0"), 0);
    EXPECT_EQ(Pref("Coins"), 0);
}

TEST_F(RewardedFixture, APressBeforeAVideoIsReadyAsksForOne) {
    MainmenuHandler* m = StartMenu(); // before the SDK is initialised: no video yet
    m->ModeSelection_Sate();
    Run(5.1f);
    ASSERT_FALSE(AdmobAdsManager::Instance->IsRewardedAdReady());
    ASSERT_TRUE(Click("Watchvideounlockmode:1"));
    EXPECT_TRUE(Logged("No rewarded video ready; mode stays locked"));
    EXPECT_EQ(Pref("ModePrice1"), 1500);
    ASSERT_TRUE(WaitForRewarded());
    ASSERT_TRUE(Click("Watchvideounlockmode:1"));
    Run(3.0f);
    EXPECT_EQ(Pref("ModePrice1"), 0);
}

// The video is asked for the player on screen; browsing on while it plays must not
// leave a screen whose Select stores another player than the one shown.
TEST_F(RewardedFixture, AVideoWatchedWhileBrowsingOnUnlocksThePlayerAskedForAndSelectStaysTrue) {
    Run(1.0f);
    MainmenuHandler* m = StartMenu();
    ASSERT_TRUE(Click("VehicleSelection_State"));
    ASSERT_TRUE(Click("RightVehicleSelection")); // player 1, locked
    ASSERT_TRUE(WaitForRewarded());
    ASSERT_TRUE(Click("UnlockWithWatchVideo"));
    // Player 2 while the video plays; the ad's overlay covers the controls, so the
    // browse runs as the operation (a late reward after a browse takes the same path).
    m->RightVehicleSelection();
    Run(3.0f);
    EXPECT_EQ(Pref("VehiclePrice1"), 0);
    EXPECT_EQ(Pref("Vehicle1"), 1);
    EXPECT_EQ(Pref("VehiclePrice2"), 600);
    ASSERT_TRUE(Click("CloseUnlockVehiclePannel"));
    // Player 2 is on screen and still locked: nothing to select.
    EXPECT_TRUE(Shown("Player2"));
    EXPECT_FALSE(Shown("Player1"));
    EXPECT_FALSE(Click("SelectVehicle"));
    EXPECT_TRUE(Shown("BuyVehicle"));
    // Back to player 1: owned now, and Select stores the player shown.
    ASSERT_TRUE(Click("LeftVehicleSelection"));
    EXPECT_TRUE(Shown("Player1"));
    ASSERT_TRUE(Click("SelectVehicle"));
    EXPECT_EQ(Pref("SelectedVehicle"), 1);
}
