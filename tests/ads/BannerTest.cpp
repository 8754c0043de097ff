// The four banner kinds: load creates a view, show requests, shows and moves
// it, failures walk down the tiers, hides; and the medium-banner component.
#include "AdsFixture.h"
#include "ads/MediumBannerHandler.h"
#include <gtest/gtest.h>

using G = AdmobGAEvents;
using S = AdLoadingStatus;
using M = AdmobAdsManager;
using eng::adsdk::AdPosition;

namespace {
// A started manager with nothing requested since.
struct Banners : AdsWorld {
    // At 60 frames per second 0.3 s is 18 frames, more than the 0.1 s initialisation delay. Clear
    // drops the start-up records but not the network's request count, which is why tests save that
    // count before they act.
    explicit Banners(AdsOptions o = {}) : AdsWorld(o) {
        Run(0.3);
        Clear();
    }
};
} // namespace

// The show call neither creates a view nor asks for one; it is reported at the high tier and ends
// there.
TEST(SmallBanner, ShowWithoutAViewOnlyReportsTheShowCall) {
    Banners w;
    w.manager->ShowSmallBanner(1);
    EXPECT_EQ(w.reports, (std::vector<G>{G::ShowSmallBanner_H_Ecpm}));
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallBanner:ShowCall_H_Ecpm"}));
}

TEST(SmallBanner, LoadCreatesTheViewAndShowRequestsShowsAndMovesIt) {
    Banners w;
    const uint64_t before = w.requests();
    w.manager->LoadSmallBanner();
    auto& view = w.manager->SmallBanner_High_ECPM;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->position(), AdPosition::Top);
    EXPECT_EQ(view->size().width, 320);
    EXPECT_EQ(w.requests(), before); // the load step requests nothing
    w.manager->ShowSmallBanner(1);
    EXPECT_EQ(w.requests(), before + 1);
    EXPECT_TRUE(view->visible());
    // Position 1 is Bottom, so the show has moved the view from the Top it was created at.
    EXPECT_EQ(view->position(), AdPosition::Bottom);
    w.Run(0.2);
    EXPECT_TRUE(w.manager->IsSmallBannerReady());
    EXPECT_EQ(M::smallBannerStatus, S::Loaded);
    // WillDisplay comes before Loaded because the show is made while the request is still
    // unanswered; the answer takes 0.1 s and arrives during the run.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallBanner:LoadRequest_H_Ecpm",
                                                 "GG >> Admob:smallBanner:ShowCall_H_Ecpm",
                                                 "GG >> Admob:smallBanner:WillDisplay",
                                                 "GG >> Admob:smallBanner:Loaded_H_Ecpm"}));
    // After a high-tier success no handler is left waiting on the medium-tier event.
    EXPECT_EQ(M::SmallBannerMediumECPM.Count(), 0u);
    // Loaded: a second show requests nothing, shows and moves.
    view->Hide();
    w.manager->ShowSbanner(3);
    EXPECT_EQ(w.requests(), before + 1);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->position(), AdPosition::TopRight);
    // Hiding works on every view that exists.
    w.Clear();
    w.manager->hideSmallBanner();
    EXPECT_FALSE(view->visible());
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallBanner:Hide"}));
}

// Follows a failure across two shows. The first requests the high view, whose failure switches the
// static tier flags to medium and creates that view unrequested; only the second show sends the
// medium request.
TEST(SmallBanner, HighFailureCreatesTheMediumViewForTheNextShow) {
    AdsOptions o;
    o.Failing("test/banner-high");
    Banners w(o);
    w.manager->LoadSmallBanner();
    w.manager->ShowSmallBanner(0);
    const uint64_t afterFirst = w.requests();
    w.Run(0.2);
    EXPECT_FALSE(M::isSmallBannerLoaded);
    EXPECT_TRUE(M::SmallBanner_Medium_Ecpm);
    ASSERT_TRUE(w.manager->SmallBanner_Medium_ECPM);
    EXPECT_FALSE(w.manager->SmallBanner_Medium_ECPM->visible());
    EXPECT_EQ(w.requests(), afterFirst); // created by the chain, not requested
    EXPECT_EQ(w.reports, (std::vector<G>{G::LoadSmallBanner_H_Ecpm, G::ShowSmallBanner_H_Ecpm,
                                         G::SmallBannerNoInventory_H_Ecpm, G::LoadSmallBanner_M_Ecpm}));
    EXPECT_TRUE(w.Hooked("GG >> Admob:smallBanner:NoInventory_H_Ecpm :: No fill."));
    w.Clear();
    w.manager->ShowSmallBanner(0);
    EXPECT_EQ(w.requests(), afterFirst + 1);
    w.Run(0.2);
    EXPECT_EQ(w.reports, (std::vector<G>{G::ShowSmallBanner_M_Ecpm, G::SmallBannerLoaded_M_Ecpm}));
    EXPECT_TRUE(w.Hooked("GG >> Admob:smallBanner:WillDisplay_M_Ecpm"));
    EXPECT_TRUE(M::isSmallBannerLoaded);
    // Both views exist: the hide hides both.
    w.Clear();
    w.manager->HideSmallBannerEvent();
    // One hook text for each existing view, high and medium.
    EXPECT_EQ(w.hooks.size(), 2u);
}

// Two shows are needed to get here: the first fails at high and creates the medium view, the
// second loads it. The click is then reported as displayed and closed at the medium tier, and
// afterwards the high flag is set again.
TEST(SmallBanner, ClickOpensAndClosesAndReturnsToHigh) {
    AdsOptions o;
    o.Failing("test/banner-high");
    Banners w(o);
    w.manager->LoadSmallBanner();
    w.manager->ShowSmallBanner(0);
    w.Run(0.2);
    w.manager->ShowSmallBanner(0);
    w.Run(0.2);
    ASSERT_TRUE(M::SmallBanner_Medium_Ecpm && M::isSmallBannerLoaded);
    w.Clear();
    ASSERT_TRUE(w.network().ClickBanner(*w.manager->SmallBanner_Medium_ECPM));
    w.Run(1.2);
    EXPECT_EQ(w.reports, (std::vector<G>{G::SmallBannerDisplayed_M_Ecpm, G::SmallBannerClosed_M_Ecpm}));
    EXPECT_TRUE(M::SmallBanner_High_Ecpm);
}

// The invalid number does not escape as an exception; the manager reports it as the last hook
// text.
TEST(SmallBanner, ABadPositionIsCaughtWithTheKindsPrefix) {
    Banners w;
    w.manager->LoadSmallBanner();
    w.manager->ShowSmallBanner(9);
    EXPECT_EQ(w.hooks.back(), "Small Banner Error: no banner position 9");
}

TEST(AdaptiveBanner, LowTierWithoutAViewLoadsALandscapeView) {
    Banners w;
    // Selects the low tier by hand, which otherwise takes two failed requests to reach.
    M::smallAdaptiveBanner_High_Ecpm = false;
    M::SmallAdaptiveBanner_Low_Ecpm = true;
    const uint64_t before = w.requests();
    w.manager->ShowSmallAdaptiveBanner(0);
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallAdaptiveBanner:ShowCall_L_Ecpm",
                                                 "GG >> Admob:smallAdaptiveBanner:AdNotLoaded_L_Ecpm",
                                                 "GG >> Admob:smallAdaptiveBanner:LoadRequest_L_Ecpm"}));
    ASSERT_TRUE(w.manager->SmallAdaptiveBannerLowEcpm);
    auto size = w.manager->SmallAdaptiveBannerLowEcpm->size();
    EXPECT_EQ(size.width, 480);
    // The expected height comes from the size helper itself, so the test holds whatever height
    // that computes for width 480.
    EXPECT_EQ(size.height, eng::adsdk::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(480).height);
    EXPECT_EQ(w.requests(), before);
}

// Each round is a show followed by 0.2 s: high fails and leads to medium, medium fails and leads
// to low, and low fills. The flag stays at low after that success.
TEST(AdaptiveBanner, FailuresWalkDownAndStayAtLowAndPaidCountsAsAClick) {
    AdsOptions o;
    o.Failing("test/banner-high").Failing("test/banner-medium");
    Banners w(o);
    // The adaptive load does not wait for the initialisation.
    w.manager->isAdmobInitialized = false;
    w.manager->LoadSmallAdaptiveBanner();
    ASSERT_TRUE(w.manager->SmallAdaptiveBannerhighEcpm);
    // Restored before the first show; only the load is meant to be tried while uninitialised.
    w.manager->isAdmobInitialized = true;
    w.manager->ShowSmallAdaptiveBanner(1);
    w.Run(0.2);
    EXPECT_TRUE(M::SmallAdaptiveBanner_Medium_Ecpm);
    w.manager->ShowSmallAdaptiveBanner(1);
    w.Run(0.2);
    EXPECT_TRUE(M::SmallAdaptiveBanner_Low_Ecpm);
    w.manager->ShowSmallAdaptiveBanner(1);
    w.Run(0.2);
    EXPECT_TRUE(M::SmallAdaptiveBanner_Low_Ecpm); // no flag change on success
    EXPECT_TRUE(w.manager->IsSmallAdaptiveBannerReady());
    EXPECT_TRUE(w.Reported(G::SmallAdaptiveBannerLoaded_L_Ecpm));
    EXPECT_TRUE(w.Reported(G::SmallAdaptiveBannerClicked)); // the impression's paid event
    EXPECT_TRUE(w.Hooked("GG >> Admob:smallAdaptiveBanner:Clicked"));
}

// Unlike the small banner, this kind sends its request when loaded, so the later show only has to
// reveal and move the finished view.
TEST(SmartBanner, RequestsAtLoadStaysHiddenUntilShownAndLogsItsHighTierClose) {
    Banners w;
    const uint64_t before = w.requests();
    w.manager->LoadSmallSmartBanner();
    EXPECT_EQ(w.requests(), before + 1);
    auto& view = w.manager->SmallSmartBannerHighEcpm;
    ASSERT_TRUE(view);
    w.Run(0.2);
    EXPECT_TRUE(w.manager->IsSmallSmartBannerReady());
    EXPECT_FALSE(view->visible());
    EXPECT_TRUE(w.Hooked("GG >> Admob:smallSmartBanner:Loaded"));
    w.manager->ShowSmallSmartBanner(2);
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->position(), AdPosition::TopLeft);
    w.Run(0.1);
    // Checked before any click is made, so this line does not depend on one.
    EXPECT_TRUE(w.Logged("HandleAdLeftApplication event received"));
    ASSERT_TRUE(w.network().ClickBanner(*view));
    w.Run(1.2);
    EXPECT_TRUE(w.Logged("HandleAdClosed event received"));
    EXPECT_TRUE(w.Reported(G::SmallSmartBannerClosed_H_Ecpm));
    w.Clear();
    w.manager->HideSmallSmartBannerEvent();
    EXPECT_FALSE(view->visible());
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallSmartBanner:Hide"}));
}

TEST(MediumBanner, FailureSetsNotLoadedAndWalksBackToHigh) {
    AdsOptions o;
    o.network.defaults.fillRate = 0;
    Banners w(o);
    for (int tier = 0; tier < 3; ++tier) {
        // Load is called once only, since each failure prepares the next tier's view and the
        // following show requests it. The three rounds therefore try high, medium and low.
        if (tier == 0) w.manager->LoadMediumBanner();
        w.manager->ShowMediumBanner(4);
        w.Run(0.2);
        EXPECT_EQ(M::mediumBannerStatus, S::NotLoaded);
    }
    EXPECT_TRUE(w.Reported(G::MediumBannerNoInventory_L_Ecpm));
    // The failure at low sets the high flag again, so the walk is back at its starting tier.
    EXPECT_TRUE(M::MediumBanner_High_Ecpm);
    EXPECT_FALSE(M::isMediumBannerLoaded);
}

TEST(MediumBanner, TheHandlerShowsWhileItsPanelIsEnabled) {
    Banners w;
    w.manager->LoadMediumBanner();
    w.Run(0.05);
    eng::SceneObject* panel = w.world.CreateObject("StorePanel");
    // The panel is already active, so the handler finds the manager and shows the banner during
    // AddComponent itself; no frame is run before the checks.
    auto* h = panel->AddComponent<MediumBannerHandler>();
    EXPECT_EQ(h->mediationHandler.get(), w.manager);
    ASSERT_TRUE(w.manager->MediumBannerHighEcpm);
    EXPECT_TRUE(w.manager->MediumBannerHighEcpm->visible());
    EXPECT_EQ(w.manager->MediumBannerHighEcpm->position(), AdPosition::BottomLeft);
    w.Run(0.2);
    w.Clear();
    panel->SetActive(false);
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:mediumBanner:Hide"}));
    EXPECT_FALSE(w.manager->MediumBannerHighEcpm->visible());
    w.Clear();
    panel->SetActive(true);
    // The banner has loaded in the meantime, so enabling the panel again reports just the show
    // call.
    EXPECT_EQ(w.reports, (std::vector<G>{G::ShowMediumBanner_H_Ecpm}));
    EXPECT_TRUE(w.manager->MediumBannerHighEcpm->visible());
}

TEST(Banners, RemoveAdsStopsLoadsAndShowsButNotHides) {
    AdsOptions o;
    o.removeAds = true;
    Banners w(o);
    w.manager->LoadSmallBanner();
    w.manager->LoadSmallAdaptiveBanner();
    w.manager->LoadSmallSmartBanner();
    w.manager->LoadMediumBanner();
    w.manager->ShowSmallBanner(0);
    w.manager->ShowSmallAdaptiveBanner(0);
    w.manager->ShowSmallSmartBanner(0);
    w.manager->ShowMediumBanner(0);
    EXPECT_TRUE(w.reports.empty());
    // The count covers the start-up as well, because Clear does not reset it; with RemoveAds set
    // the manager requested nothing even then.
    EXPECT_EQ(w.requests(), 0u);
    w.manager->HideSmallSmartBannerEvent();
    // The hide is logged although the load of this banner was stopped earlier.
    EXPECT_EQ(w.hooks, (std::vector<std::string>{"GG >> Admob:smallSmartBanner:Hide"}));
}
