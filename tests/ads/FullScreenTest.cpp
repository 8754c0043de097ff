// The interstitial and video waterfalls: gates, tier walk, chain events, shows and closes.
#include "AdsFixture.h"
#include "ads/AdState.h"
#include <gtest/gtest.h>

using E = AdmobGAEvents;
using S = AdLoadingStatus;
using M = AdmobAdsManager;

namespace {
// Filters the reports down to the listed events; order and repeats are kept, so the result still
// proves sequence and count.
std::vector<E> Only(const std::vector<E>& all, std::initializer_list<E> keep) {
    std::vector<E> out;
    for (E e : all)
        if (std::find(keep.begin(), keep.end(), e) != keep.end()) out.push_back(e);
    return out;
}
} // namespace

// With nothing filling, initialisation takes 0.1 s and the three tiers 0.1 s each, so the walk
// ends near 0.4 s. The remaining time up to 0.6 s shows that no fourth request follows.
TEST(Interstitial, FailingAtEveryTierWalksHighMediumLowAndRestsAtHigh) {
    AdsOptions o;
    o.network.defaults.fillRate = 0;
    AdsWorld w(o);
    w.Run(0.6);
    const std::vector<E> walk = {E::LoadInterstitialHighAd,   E::InterstitialAdNoInventoryHigh,
                                 E::LoadInterstitialMediumAd, E::InterstitialAdNoInventoryMedium,
                                 E::LoadInterstitialLowAd,    E::InterstitialAdNoInventorylow};
    std::vector<E> seen = w.reports;
    std::erase_if(seen, [](E e) { return e == E::Initializing || e == E::Initialized || e == E::AdaptersNotInitialized; });
    EXPECT_EQ(seen, walk);
    EXPECT_TRUE(w.Hooked("GG >> Admob:iad:LoadRequest_M_Ecpm"));
    EXPECT_TRUE(w.Hooked("GG >> Admob:iad:NoInventory_H_Ecpm :: No fill."));
    EXPECT_TRUE(w.Hooked("GG >> Admob:iad:NoInventory_L_Ecpm :: No fill."));
    EXPECT_TRUE(M::Interstitial_High && !M::Interstitial_Medium && !M::Interstitial_Low);
    EXPECT_EQ(M::iAdStatus, S::NoInventory);
    EXPECT_EQ(w.requests(), 3u); // no fourth request
    // The next request starts again at high.
    w.Clear();
    w.manager->LoadInterstitial();
    ASSERT_FALSE(w.reports.empty());
    EXPECT_EQ(w.reports.front(), E::LoadInterstitialHighAd);
    EXPECT_EQ(M::iAdStatus, S::Loading);
}

TEST(Interstitial, HighFailureRetriesAtMediumThroughTheChainEvent) {
    AdsOptions o;
    o.Failing("test/interstitial-high");
    AdsWorld w(o);
    // Stops between two answers: high fails at about 0.2 s and medium would answer at about 0.3 s,
    // so the medium request is still in flight.
    w.Run(0.25); // high failed, the chain requested medium
    EXPECT_EQ(Only(w.reports, {E::LoadInterstitialHighAd, E::InterstitialAdNoInventoryHigh, E::LoadInterstitialMediumAd}),
              (std::vector<E>{E::LoadInterstitialHighAd, E::InterstitialAdNoInventoryHigh, E::LoadInterstitialMediumAd}));
    EXPECT_TRUE(M::Interstitial_Medium);
    EXPECT_EQ(M::iAdStatus, S::Loading);
    // One handler waits on this event while medium is loading; the success further down takes it
    // off again.
    EXPECT_EQ(M::lowEcpm.Count(), 1u);
    w.Run(0.1);
    EXPECT_TRUE(w.Reported(E::InterstitialAdLoadedMedium));
    EXPECT_EQ(M::lowEcpm.Count(), 0u); // the medium load removed itself
    EXPECT_TRUE(M::Interstitial_Medium);
    EXPECT_TRUE(w.manager->IsInterstitialAdReady());
    EXPECT_TRUE(w.manager->interstitial2->IsLoaded());
}

TEST(Interstitial, MediumTierShowAndCloseReturnsToHighWithAFreshObject) {
    AdsOptions o;
    o.Failing("test/interstitial-high");
    AdsWorld w(o);
    w.Run(0.4);
    ASSERT_TRUE(w.manager->IsInterstitialAdReady());
    // The serial identifies the ad object, so the later check can tell a replacement from the same
    // object emptied.
    const uint64_t shown = w.manager->interstitial2->serial();
    w.Clear();
    w.manager->ShowInterstitial();
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:iad:ShowCall_M_Ecmp", "GG >> Admob:iad:WillDisplay_M_Ecpm"}));
    EXPECT_EQ(w.reports, (std::vector<E>{E::ShowInterstitialAdMedium, E::InterstitialAdWillDisplayMedium}));
    w.Run(0.05);
    EXPECT_TRUE(Constantss::isAdPlaying);
    EXPECT_TRUE(w.Reported(E::InterstitialAdDisplayedMedium));
    // The ad counts as used once it is on screen, well before it closes.
    EXPECT_EQ(M::iAdStatus, S::NotLoaded);
    // The fixture's watch time is 1 s; together with the 0.05 s already run this is enough for the
    // ad to close.
    w.Run(1.0);
    EXPECT_TRUE(w.Reported(E::InterstitialAdClosed_Medium_ECPM));
    EXPECT_TRUE(w.Hooked("GG >> Admob:iad:Closed_M_Ecpm"));
    EXPECT_FALSE(Constantss::isAdPlaying);
    EXPECT_TRUE(M::Interstitial_High && !M::Interstitial_Medium);
    ASSERT_TRUE(w.manager->interstitial2);
    EXPECT_NE(w.manager->interstitial2->serial(), shown);
    // Closing replaces the object but does not load a new ad into it.
    EXPECT_FALSE(w.manager->interstitial2->IsLoaded());
    EXPECT_EQ(M::iAdStatus, S::NotLoaded);
    EXPECT_FALSE(w.network().overlay().has_value());
}

TEST(Interstitial, GatesDropRepeatedAndEmptyRequests) {
    AdsOptions o;
    // A one-second delay keeps the first request open: it is sent at about 0.1 s, is unanswered at
    // 0.15 s, and has its answer by 1.15 s, after the second run.
    o.network.defaults.latencyMin = o.network.defaults.latencyMax = 1.0;
    AdsWorld w(o);
    w.Run(0.15); // the first request is in flight
    ASSERT_EQ(M::iAdStatus, S::Loading);
    w.Clear();
    w.manager->LoadInterstitial(); // refused: Loading
    EXPECT_TRUE(w.reports.empty());
    // A show with nothing loaded reports the show call and nothing else.
    w.manager->ShowInterstitial();
    EXPECT_EQ(w.reports, (std::vector<E>{E::ShowInterstitialAdHigh}));
    w.Run(1.0);
    ASSERT_TRUE(w.manager->IsInterstitialAdReady());
    w.Clear();
    w.manager->LoadInterstitial(); // refused: already loaded
    EXPECT_TRUE(w.reports.empty());
    // Both refused loads left the count at the single start-up request.
    EXPECT_EQ(w.requests(), 1u);
}

TEST(Interstitial, OfflineShowLogsBothLinesAndStillShowsTheLoadedAd) {
    AdsWorld w;
    w.Run(0.3);
    ASSERT_TRUE(w.manager->IsInterstitialAdReady());
    // The connection is cut only after the ad has loaded, so the show has something to display.
    w.world.platform().offline = true;
    w.Clear();
    w.manager->ShowInterstitial();
    EXPECT_EQ(w.debug, (std::vector<std::string>{"GG >> Admob:iad:ShowCall:Offline", "GG >> Admob_iad_ShowCall_Offline"}));
    // The offline event takes the place of the usual show-call event. It reaches the debug log and
    // not the design-event hook, so only WillDisplay appears there.
    EXPECT_EQ(w.reports, (std::vector<E>{E::InterstialOffline, E::InterstitialAdWillDisplayHigh}));
    EXPECT_TRUE(w.designEvents == std::vector<std::string>{"Admob_iAd_WillDisplay_H_Ecpm"});
    EXPECT_TRUE(w.network().overlay().has_value());
    // Offline, no request is made at all.
    w.Run(1.2);
    w.manager->LoadInterstitial();
    EXPECT_EQ(w.requests(), 1u);
}

TEST(Video, FailuresWalkDownAndTheVideoStaysAtLow) {
    AdsOptions o;
    o.Failing("test/video-high").Failing("test/video-medium").Failing("test/video-low");
    AdsWorld w(o);
    w.Run(0.3);
    w.Clear();
    // The start-up does not request a video, so this call begins the walk; three answers of 0.1 s
    // each fit into the 0.5 s run.
    w.manager->LoadVideo();
    w.Run(0.5);
    EXPECT_EQ(w.reports, (std::vector<E>{E::LoadVideoAd_High_ECPM, E::VideoAdNoInventory_H_ECPM, E::LoadVideoAd_Medium_ECPM,
                                         E::VideoAdNoInventory_M_ECPM, E::LoadVideoAd_Low_ECPM,
                                         E::VideoAdNoInventory_L_ECPM}));
    EXPECT_TRUE(w.Hooked("GG >> Admob:vad:NoInventory :: No fill."));
    // Where the interstitial goes back to high after a failed low tier, the video keeps its low
    // flag.
    EXPECT_TRUE(M::Video_Low_Ecpm && !M::Video_High_Ecpm);
    EXPECT_EQ(M::vAdStatus, S::NoInventory);
}

TEST(Video, LoadShowAndCloseAtHigh) {
    AdsWorld w;
    w.Run(0.3);
    // With "0" the load starts no request, so the status stays NotLoaded; "1" has to be set before
    // the real load.
    Constantss::adsRemoteConfigStatus = "0";
    w.manager->LoadVideo(); // the remote switch stops it
    EXPECT_EQ(M::vAdStatus, S::NotLoaded);
    Constantss::adsRemoteConfigStatus = "1";
    w.manager->LoadVideo();
    w.Run(0.2);
    ASSERT_TRUE(w.manager->IsVideoAdReady());
    const uint64_t before = w.manager->videoAd->serial();
    w.Clear();
    w.manager->ShowVideo();
    // Covers the 1 s watch time, so display and close both fall inside this run.
    w.Run(1.2);
    EXPECT_EQ(w.reports, (std::vector<E>{E::ShowVideoAd_H_ECPM, E::VideoAdWillDisplay_H_ECPM, E::VideoAdDisplayed_H_ECPM,
                                         E::VideoAdClosed_High_ECPM}));
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:vad:ShowCall_H_Ecpm", "GG >> Admob:vad:WillDisplay",
                                                 "GG >> Admob:vad:Displayed_H_ECPM", "GG >> Admob:vad:Closed"}));
    EXPECT_NE(w.manager->videoAd->serial(), before);
    EXPECT_FALSE(Constantss::isAdPlaying);
}
