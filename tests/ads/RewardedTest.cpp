// Rewarded video (three tiers) and the rewarded interstitial (one unit).
#include "AdsFixture.h"
#include <gtest/gtest.h>

using G = AdmobGAEvents;
using S = AdLoadingStatus;
using M = AdmobAdsManager;

// The manager keeps a single reward callback. Two counters show which one is called when the first
// ad, the only one shown, reaches its reward.
TEST(RewardedVideo, ALaterShowReplacesTheCallbackOfTheFirst) {
    AdsWorld w;
    w.Run(0.3);
    w.manager->LoadRewardedVideo();
    w.Run(0.2);
    ASSERT_TRUE(w.manager->IsRewardedAdReady());
    int first = 0, second = 0;
    EXPECT_TRUE(w.manager->ShowRewardedVideo(RewardUserDelegate([&] { ++first; })));
    // Nothing to show any more, but the callback is replaced all the same.
    EXPECT_FALSE(w.manager->ShowRewardedVideo(RewardUserDelegate([&] { ++second; })));
    w.Run(1.2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(w.Hooked("GG >> give reward to user after watching rAd_H_Ecpm"));
    EXPECT_TRUE(w.Reported(G::RewardedAdReward_H_ECPM));
    EXPECT_TRUE(w.Reported(G::RewardedAdClosed_H_ECPM));
    EXPECT_TRUE(M::RewardVideo_High_ECPM);
    // After the close the format is back at its starting point: high tier, NotLoaded, and an
    // object that needs a new load.
    EXPECT_EQ(M::rAdStatus, S::NotLoaded);
    EXPECT_FALSE(w.manager->rewardBasedVideoHighEcpm->IsLoaded()); // replaced, fresh
}

// Follows one load through the tiers. The high unit cannot fill, its failure raises the to-medium
// event, and the handler there loads again at medium, which fills.
TEST(RewardedVideo, HighFailureMovesTheChainToMediumAndShowsTheMediumAd) {
    AdsOptions o;
    o.Failing("test/rewarded-high");
    AdsWorld w(o);
    w.Run(0.3);
    w.Clear();
    w.manager->LoadRewardedVideo();
    // A load at high subscribes one handler to the to-medium event, ready for a failure.
    EXPECT_EQ(M::RewardVideoMediumECPM.Count(), 1u);
    // Stops between the two answers: the high request has failed and the medium one is still in
    // flight, so the status is Loading again. The next 0.1 s lets it land.
    w.Run(0.1);
    // The chain ran LoadRewardedVideo at medium: it left the to-medium event and joined the to-low one.
    EXPECT_TRUE(M::RewardVideo_Medium_Ecpm);
    EXPECT_EQ(M::RewardVideoMediumECPM.Count(), 0u);
    EXPECT_EQ(M::RewardVideoLowECPM.Count(), 1u);
    EXPECT_EQ(M::rAdStatus, S::Loading);
    EXPECT_TRUE(w.Hooked("GG >>BindRewarded2"));
    EXPECT_TRUE(w.Hooked("GG >> Admob:rad:NoInventory_H_Ecpm :: No fill."));
    w.Run(0.1);
    EXPECT_EQ(w.reports, (std::vector<G>{G::LoadRewardedAd_H_Ecpm, G::RewardedAdNoInventory_H_ECPM, G::LoadRewardedAd_M_Ecpm,
                                         G::RewardedAdLoaded_M_Ecpm}));
    // Once medium has filled, the handler waiting to move on to low is taken off, so handlers do
    // not pile up from one load to the next.
    EXPECT_EQ(M::RewardVideoLowECPM.Count(), 0u);
    ASSERT_TRUE(w.manager->IsRewardedAdReady());
    EXPECT_TRUE(w.manager->rewardBasedVideoMediumEcpm->IsLoaded());
    int rewards = 0;
    EXPECT_TRUE(w.manager->ShowRewardedVideo(RewardUserDelegate([&] { ++rewards; })));
    EXPECT_TRUE(w.Hooked("GG >> Admob:rad:WillDisplay_M_Ecpm"));
    w.Run(1.2);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(w.Hooked("GG >> Admob:rad:Closed"));
    EXPECT_TRUE(M::RewardVideo_High_ECPM); // back at high after the close
}

TEST(RewardedVideo, LowFailureReplacesTheLowObjectAndReturnsToHigh) {
    AdsOptions o;
    // No unit fills, so the rewarded load fails at high, at medium and at low in turn.
    o.network.defaults.fillRate = 0;
    AdsWorld w(o);
    w.Run(0.6);
    // Objects are told apart by serial and not by address, since a new object may be placed where
    // the old one was.
    const uint64_t low = w.manager->rewardBasedVideoLowEcpm->serial();
    w.manager->LoadRewardedVideo();
    // Leaves time for three failures one after another, as each tier is requested only after the
    // one above it has failed.
    w.Run(0.5);
    EXPECT_TRUE(w.Reported(G::RewardedAdNoInventory_L_ECPM));
    EXPECT_NE(w.manager->rewardBasedVideoLowEcpm->serial(), low);
    EXPECT_TRUE(M::RewardVideo_High_ECPM);
    EXPECT_FALSE(w.manager->ShowRewardedVideo(RewardUserDelegate([] {})));
}

TEST(RewardedVideo, ARewardForADestroyedOwnerIsNotDelivered) {
    AdsWorld w;
    w.Run(0.3);
    w.manager->LoadRewardedVideo();
    w.Run(0.2);
    eng::SceneObject* screen = w.world.CreateObject("Screen");
    auto* owner = screen->AddComponent<eng::Component>();
    int rewards = 0;
    // The delegate is bound to a component. When that component is gone by the time of the reward,
    // the callback is skipped, but the reward event is still reported.
    ASSERT_TRUE(w.manager->ShowRewardedVideo(RewardUserDelegate(owner, [&] { ++rewards; })));
    // The owner goes after the show was accepted and before the ad is watched to its end, which is
    // the case that matters.
    eng::Destroy(screen);
    w.Run(1.2);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(w.Reported(G::RewardedAdReward_H_ECPM));
}

TEST(RewardedVideo, TheButtonOperationGivesTheReward) {
    AdsWorld w;
    w.Run(0.3);
    w.manager->LoadRewardedVideo();
    w.Run(0.2);
    // The operation takes no delegate from the caller, so the reward is seen through the hooked
    // text and not through a counter.
    EXPECT_TRUE(w.world.operations().Call("AdmobAdsManager.ShowRewardedVideoBtnEvent"));
    w.Run(1.2);
    EXPECT_TRUE(w.Hooked("Reward Successfully Given!"));
}

TEST(RewardedInterstitial, PaysOnDismissalAndRequestsTheNextAtOnce) {
    AdsWorld w;
    w.Run(0.3);
    w.manager->LoadRewardedInterstitial();
    EXPECT_TRUE(w.Hooked("GG >> Admob:riad:LoadRequest"));
    EXPECT_EQ(M::riAdStatus, S::Loading);
    w.Run(0.2);
    ASSERT_TRUE(w.manager->IsRewardedInterstitialAdReady());
    EXPECT_EQ(M::riAdStatus, S::Loading); // stays Loading until presented
    EXPECT_TRUE(w.Hooked("GG >> Admob:riad:Loaded"));

    w.Clear();
    w.manager->LoadRewardedInterstitial(); // already ready
    // Exactly these two texts and no LoadRequest: a load while an ad is ready returns without a
    // new request.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Returning from Loading Rewarded Interstitial",
                                                 "GG >> The Value of IsRewardedInterstitialAdReady is: True"}));

    // Set to 1 first, so that the 0 read afterwards can only come from the show call.
    eng::Prefs::SetInt("Showing2XRewarded", 1);
    int rewards = 0;
    w.manager->ShowRewardedInterstitialAd(RewardUserDelegate([&] { ++rewards; }));
    EXPECT_EQ(eng::Prefs::GetInt("Showing2XRewarded"), 0);
    // Enough for the ad to be presented but not for it to finish, so the close below comes early.
    w.Run(0.1);
    EXPECT_EQ(M::riAdStatus, S::NotLoaded);
    EXPECT_FALSE(w.manager->IsRewardedInterstitialAdReady());
    EXPECT_TRUE(w.Hooked("Rewarded interstitial ad has presented."));
    EXPECT_TRUE(w.Logged("Rewarded interstitial ad has received a paid event."));

    // Dismissed before the reward point: the callback is called anyway.
    const uint64_t before = w.requests();
    w.Clear();
    ASSERT_TRUE(w.network().CloseShownAd());
    w.Run(0.05);
    EXPECT_EQ(rewards, 1);
    // The order matters: the next load is requested before the reward is given, so the status is
    // already Loading when the callback runs.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"Rewarded interstitial ad has dismissed presentation.",
                                                 "GG >> Admob:riad:Closed", "GG >> Admob:riad:LoadRequest",
                                                 "GG >> give reward to user after watching riAd"}));
    EXPECT_EQ(w.reports, (std::vector<G>{G::RewardedInterstitialAdClosed, G::LoadRewardedInterstitialAd,
                                         G::RewardedInterstitialAdReward}));
    EXPECT_EQ(w.requests(), before + 1);
    EXPECT_EQ(M::riAdStatus, S::Loading);
}

TEST(RewardedInterstitial, ShowingAnAlreadyPresentedAdFailsToPresent) {
    AdsOptions o;
    o.network.units["test/rewardedinterstitial"] = o.network.defaults;
    // Only this unit is slow; the rest of its settings are copied from the defaults. Five seconds
    // keep the replacement in flight, so the manager still holds the ad that was already presented
    // when the second show comes.
    o.network.units["test/rewardedinterstitial"].latencyMin = o.network.units["test/rewardedinterstitial"].latencyMax = 5;
    AdsWorld w(o);
    w.Run(0.3);
    w.manager->LoadRewardedInterstitial();
    w.Run(5.1);
    ASSERT_TRUE(w.manager->rewardedInterstitialAd);
    w.manager->ShowRewardedInterstitialAd(RewardUserDelegate([] {}));
    w.Run(1.2); // watched and dismissed; the next load is in flight
    int second = 0;
    w.Clear();
    w.manager->ShowRewardedInterstitialAd(RewardUserDelegate([&] { ++second; }));
    EXPECT_TRUE(w.Hooked("GG >> Admob:riad:WillDisplay")); // the same object is shown again
    // The refusal arrives some frames after the show call, so WillDisplay has been hooked by then
    // and the failure follows it.
    w.Run(0.1);
    EXPECT_TRUE(w.Hooked("Rewarded interstitial ad has failed to present."));
    EXPECT_TRUE(w.Hooked("GG >> Admob:riad:FailedToShow"));
    EXPECT_EQ(M::riAdStatus, S::NotLoaded);
    // A failed presentation does not pay, unlike an early dismissal.
    EXPECT_EQ(second, 0);
}

TEST(RewardedInterstitial, AFailedLoadLeavesNoInventory) {
    AdsOptions o;
    o.Failing("test/rewardedinterstitial");
    AdsWorld w(o);
    w.Run(0.3);
    w.manager->LoadRewardedInterstitial();
    w.Run(0.2);
    EXPECT_EQ(M::riAdStatus, S::NoInventory);
    EXPECT_FALSE(w.manager->rewardedInterstitialAd);
    w.Clear();
    w.manager->ShowRewardedInterstitialAd(RewardUserDelegate([] {}));
    // With no ad object the show call stops after its first text: no WillDisplay and no failure
    // event.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:riad:ShowCall"}));
}

TEST(RewardedVideo, APlainLambdaIsADelegate) {
    AdsWorld w;
    w.Run(0.3);
    w.manager->LoadRewardedVideo();
    w.Run(0.2);
    int rewards = 0;
    // The lambda converts to a delegate without an owner, so no component's lifetime decides
    // whether it is called.
    EXPECT_TRUE(w.manager->ShowRewardedVideo([&] { ++rewards; }));
    w.Run(1.2);
    EXPECT_EQ(rewards, 1);
}
