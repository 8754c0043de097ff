// The ads manager's start-up: memory gate, identifier sets, SDK initialisation,
// the adapter map, the remove-ads preference, and safety once it is gone.
#include "AdsFixture.h"
#include "ads/PreferenceManager.h"
#include "engine/ui/Graphic.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using E = AdmobGAEvents;
using S = AdLoadingStatus;

// The limit is inclusive: 1500 MB still gives NoAd, and 1501 MB is the first size that gives Ad.
TEST(AdsManagerStart, MemoryGateAt1500MB) {
    struct Case { int64_t mb; AdType type; const char* text; };
    const Case cases[] = {
        {1500, AdType::NoAd, "GG >> System Memory is less than or equal to 1024, Not Showing Ads"},
        {1501, AdType::Ad, "GG >> System Memory is greater than 1024, Showing Ads"},
    };
    for (const Case& c : cases) {
        AdsOptions o;
        o.memoryMB = c.mb;
        AdsWorld w(o);
        // Read before any frame has run, so the gate must be decided while the world is being
        // built.
        EXPECT_EQ(w.manager->AdTypes, c.type) << c.mb;
        EXPECT_TRUE(w.Logged(c.text)) << c.mb;
        w.Run(0.5);
        // No ads on this device: the first interstitial is never requested.
        EXPECT_EQ(w.requests(), c.type == AdType::Ad ? 1u : 0u) << c.mb;
    }
}

// Time moves in two steps, so that the state between initialisation and the first loaded ad can be
// checked as well as the end result.
TEST(AdsManagerStart, InitialisesThroughTheMobileAdsAdapterAndRequestsTheFirstInterstitial) {
    AdsWorld w;
    EXPECT_EQ(AdmobAdsManager::Instance.get(), w.manager);
    EXPECT_TRUE(w.manager->object().survivesSceneChanges());
    EXPECT_FALSE(w.manager->isAdmobInitialized);
    // These are static members, so a status left by an earlier world in the same process would
    // show up here as something other than NotLoaded.
    for (S s : {MediationHandler::iAdStatus, MediationHandler::vAdStatus, MediationHandler::rAdStatus,
                MediationHandler::riAdStatus, MediationHandler::smallBannerStatus,
                MediationHandler::smallAdaptiveBannerStatus, MediationHandler::smallSmartBannerStatus,
                MediationHandler::mediumBannerStatus})
        EXPECT_EQ(s, S::NotLoaded);
    // Long enough for the network to initialise and the first request to go out, but too short for
    // that request to land, hence Loading below.
    w.Run(0.15);
    EXPECT_TRUE(w.manager->isAdmobInitialized);
    EXPECT_TRUE(w.Logged("GG >> Admob consent is send"));
    EXPECT_TRUE(w.Hooked("GG >> Admob:Initialized"));
    EXPECT_TRUE(w.Hooked("GG >> Adapter: com.google.android.gms.ads.MobileAds is initialized."));
    EXPECT_TRUE(w.Hooked("GG >> Adapter: Timeout not ready.Name=com.google.ads.mediation.facebook.FacebookMediationAdapter"));
    EXPECT_EQ(MediationHandler::iAdStatus, S::Loading);
    w.Run(0.2);
    // The adapters in the map's order: the AdMob one first, then the one that is not ready.
    const std::vector<E> expected = {E::Initializing, E::Initialized, E::LoadInterstitialHighAd,
                                     E::AdaptersNotInitialized, E::InterstitialAdLoadedHigh};
    // Comparing the whole vector checks the order and also that nothing else was reported. The
    // load request stands before AdaptersNotInitialized, so it is made before the second adapter
    // has been dealt with.
    EXPECT_EQ(w.reports, expected);
    EXPECT_EQ(MediationHandler::iAdStatus, S::Loaded);
    EXPECT_TRUE(w.manager->IsInterstitialAdReady());
    EXPECT_TRUE(AdmobAdsManager::IsInitilized);
    ASSERT_TRUE(w.manager->rewardBasedVideoLowEcpm);
    ASSERT_TRUE(w.manager->videoAd3);
}

TEST(AdsManagerStart, TheTestSwitchChoosesTheIdentifierSet) {
    for (bool test : {true, false}) {
        AdsOptions o;
        o.testAds = test;
        AdsWorld w(o);
        w.Run(0.2);
        ASSERT_TRUE(w.manager->interstitial2);
        // Checks the id held by the ad object itself, so the chosen set must have reached the
        // object and not only ADMOB_ID.
        EXPECT_EQ(w.manager->interstitial2->adUnitId(),
                  test ? "test/interstitial-medium" : "freekick/android/interstitial-medium");
        EXPECT_EQ(w.manager->ADMOB_ID.ADMOB_REWARDED_AD_ID_Low_ECPM,
                  test ? "test/rewarded-low" : "freekick/android/rewarded-low");
    }
}

// One adapter being ready is not enough. Here the Unity one is ready and the MobileAds one is not,
// so the consent step is not reached and later load and show calls report nothing.
TEST(AdsManagerStart, WithoutAMobileAdsAdapterNothingEverLoads) {
    AdsOptions o;
    eng::adsdk::AdapterStatus ready, notReady;
    ready.initializationState = eng::adsdk::AdapterStatus::State::Ready;
    notReady.description = "Not ready";
    o.network.adapters = {{"com.example.UnityAdsAdapter", ready}, {"com.google.android.gms.ads.MobileAds", notReady}};
    AdsWorld w(o);
    w.Run(0.5);
    EXPECT_FALSE(w.manager->isAdmobInitialized);
    EXPECT_TRUE(w.Hooked("GG >> Adapter: com.example.UnityAdsAdapter is initialized."));
    // The line begins with the adapter's own description, which is why "Not ready" is followed by
    // "not ready".
    EXPECT_TRUE(w.Hooked("GG >> Adapter: Not ready not ready.Name=com.google.android.gms.ads.MobileAds"));
    EXPECT_FALSE(w.Logged("GG >> Admob consent is send"));
    // Drops what start-up recorded, so that the empty reports below speak only for the two calls
    // that follow.
    w.Clear();
    w.manager->LoadInterstitial();
    w.manager->ShowInterstitial();
    w.Run(0.5);
    EXPECT_TRUE(w.reports.empty());
    EXPECT_EQ(w.requests(), 0u);
}

TEST(AdsManagerStart, RemoveAdsStopsInterstitialsButNotRewardedAds) {
    AdsOptions o;
    o.removeAds = true;
    AdsWorld w(o);
    w.Run(0.3);
    EXPECT_TRUE(w.manager->removeAds);
    // The two values read in opposite senses: with ads removed the manager's flag is true while
    // the stored status is false.
    EXPECT_FALSE(PreferenceManager::GetAdsStatus());
    ASSERT_TRUE(w.manager->interstitial); // created, never requested
    EXPECT_EQ(w.requests(), 0u);
    w.Clear();
    w.manager->LoadInterstitial();
    w.manager->ShowInterstitial();
    w.manager->LoadVideo();
    w.manager->LoadSmallBanner();
    w.manager->ShowSmallBanner(0);
    w.manager->HideSmallBannerEvent();
    EXPECT_TRUE(w.reports.empty());
    int rewards = 0;
    // The rewarded path ignores the flag: the load lands within 0.2 s, the show is accepted, and
    // 1.2 s is enough to watch the ad to its reward.
    w.manager->LoadRewardedVideo();
    w.Run(0.2);
    EXPECT_TRUE(w.manager->ShowRewardedVideo(RewardUserDelegate([&] { ++rewards; })));
    w.Run(1.2);
    EXPECT_EQ(rewards, 1);
}

TEST(AdsManagerStart, SetAdsStatusTakesEffectAtTheNextStart) {
    AdsWorld w;
    w.Run(0.3);
    PreferenceManager::SetAdsStatus(1);
    EXPECT_EQ(eng::Prefs::GetInt("RemoveAds"), 1);
    EXPECT_TRUE(PreferenceManager::GetAdsStatus());
    // The manager already running keeps what it read at its start, so the interstitial loaded
    // before the change is still shown.
    w.manager->ShowInterstitial();
    EXPECT_TRUE(w.Reported(E::InterstitialAdWillDisplayHigh));
}

TEST(AdsManagerStart, CallbacksAfterTheManagerIsGoneDoNothing) {
    AdsOptions o;
    // Equal bounds leave no randomness, so each request takes 0.5 s and is certain to be pending
    // when the manager is destroyed.
    o.network.defaults.latencyMin = o.network.defaults.latencyMax = 0.5;
    AdsWorld w(o);
    w.Run(0.15); // initialised, the first interstitial in flight
    ASSERT_EQ(MediationHandler::iAdStatus, S::Loading);
    // With the interstitial from start-up this makes three requests in flight, one for each kind
    // of callback that could come back late.
    w.manager->LoadRewardedVideo();
    w.manager->LoadRewardedInterstitial();
    eng::Destroy(&w.manager->object());
    w.Run(0.05);
    EXPECT_FALSE(AdmobAdsManager::Instance);
    // About 0.2 s have passed, while the last two requests are due near 0.65 s. Clearing now and
    // running one more second puts all the late answers inside the checked period.
    w.Clear();
    w.Run(1.0);
    EXPECT_TRUE(w.hooks.empty());
    EXPECT_TRUE(w.reports.empty());
    // The status outlives the manager, and still being Loading proves that the late answer did not
    // write to it.
    EXPECT_EQ(MediationHandler::iAdStatus, S::Loading);
}

TEST(AdsManagerStart, DumpShowsEveryFormat) {
    AdsWorld w;
    w.Run(0.3);
    auto j = nlohmann::json::parse(DumpAdsJson(w.world));
    EXPECT_EQ(j["initialized"], true);
    EXPECT_EQ(j["adTypes"], "Ad");
    auto& i = j["formats"]["interstitial"];
    EXPECT_EQ(i["tier"], "high");
    EXPECT_EQ(i["status"], "Loaded");
    EXPECT_EQ(i["loaded"], true);
    // Events are listed oldest first, so the back is the latest one.
    EXPECT_EQ(i["events"].back(), "InterstitialAdLoadedHigh");
    for (const char* f : {"video", "rewardedVideo", "rewardedInterstitial", "smallBanner", "smallAdaptiveBanner",
                          "smallSmartBanner", "mediumBanner"}) {
        EXPECT_EQ(j["formats"][f]["status"], "NotLoaded") << f;
        EXPECT_EQ(j["formats"][f]["loaded"], false) << f;
    }
    // Without a manager the dump is one fixed object, compared as text.
    AdsOptions none;
    none.createManager = false;
    AdsWorld empty(none);
    EXPECT_EQ(DumpAdsJson(empty.world), R"({"manager":null})");
}

TEST(AdInspectorPanel, OpensOnTheToggleAndListsEveryFormat) {
    AdsOptions o;
    o.createManager = false;
    AdsWorld w(o);
    eng::SceneObject* obj = CreateAdsManagerObject(w.world);
    // Counted after the manager's object exists, so any object the panel made before being opened
    // would change the number.
    const size_t objects = w.world.objects().size();
    w.Run(0.3);
    EXPECT_EQ(w.world.objects().size(), objects); // nothing until opened
    ASSERT_TRUE(w.world.operations().Call("AdInspector.Toggle"));
    w.Run(0.3);
    auto* text = w.world.Find("AdInspector/AdInspectorPanel/AdInspectorText");
    ASSERT_TRUE(text);
    eng::WidgetFacts facts;
    text->GetComponent<eng::ui::Text>()->Facts(facts);
    ASSERT_TRUE(facts.text);
    // The padding between the columns is part of the searched text, so a changed column width
    // fails here too.
    EXPECT_NE(facts.text->find("interstitial          high    Loaded      loaded  InterstitialAdLoadedHigh"),
              std::string::npos) << *facts.text;
    EXPECT_NE(facts.text->find("mediumBanner"), std::string::npos);
    // The same operation closes the panel again. The objects are looked up only after some frames
    // have run.
    w.world.operations().Call("AdInspector.Toggle");
    w.Run(0.05);
    EXPECT_FALSE(w.world.Find("AdInspector"));
    (void)obj;
}

TEST(AdOverlayPanel, InTheWindowAShownAdCoversTheScreenUntilItsCloseButton) {
    AdsOptions o;
    o.createManager = false;
    o.headless = false;
    // Far longer than the test runs, so the ad cannot end by itself and only the close button can
    // cause the closed event.
    o.network.watchTime = 30;
    AdsWorld w(o);
    CreateAdsManagerObject(w.world);
    w.Run(0.3);
    AdmobAdsManager::Instance->ShowInterstitial();
    w.Run(0.1);
    eng::SceneObject* close = w.world.Find("AdOverlay/AdOverlayPanel/CloseAd");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->activeInHierarchy());
    w.Clear();
    ASSERT_TRUE(w.world.operations().Call("AdOverlay.CloseAd"));
    w.Run(0.1);
    EXPECT_TRUE(w.Reported(AdmobGAEvents::InterstitialAdClosed_High_ECPM));
    EXPECT_FALSE(w.world.Find("AdOverlay"));
}
