// Thousands of requests over every format with random fill, latency and
// offline flips, shows, closes and clicks interleaved, in two worlds on two
// threads at once.  Run under ThreadSanitizer by `./test.sh --tsan`.
#include "AdsFixture.h"
#include "ads/AdState.h"
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

using S = AdLoadingStatus;
using M = AdmobAdsManager;

namespace {

// Held while a world is built and while it is destroyed, but not while frames run, so the two
// sessions really overlap.
std::mutex gWorldCreation; // worlds take their serial from one counter

bool OneHot(bool a, bool b, bool c) { return int(a) + int(b) + int(c) == 1; }

// Each thread fills its own object, and the test reads them only after both threads have been
// joined.
struct Outcome {
    uint64_t requests = 0, shows = 0;
    int rewards = 0;
    std::vector<std::string> problems;
};

// Runs 30000 frames of random calls against an unreliable network, lets everything settle, then
// checks rules that must hold whatever the calls were. Broken rules are returned as text and not
// asserted here, because this runs on a second thread.
Outcome Stress(uint64_t seed) {
    AdsOptions o;
    o.network.defaults.fillRate = 0.5;
    o.network.defaults.latencyMin = 0;
    o.network.defaults.latencyMax = 0.08;
    o.network.defaults.errorText = "Request Error: No ad to show.";
    o.network.watchTime = 0.1;
    o.network.initLatency = 0.05;
    o.network.offline = {{5, 6}, {12, 12.5}, {20, 23}, {90, 95}, {150, 151}};
    // Held by pointer so that both construction and destruction can be placed under the lock.
    std::unique_ptr<AdsWorld> holder;
    {
        std::lock_guard<std::mutex> lock(gWorldCreation);
        holder = std::make_unique<AdsWorld>(o);
    }
    AdsWorld& w = *holder;
    Logging::watcher = nullptr; // keep memory flat: thousands of texts
    AdmobGA_Helper::reportWatcher = nullptr;
    Constant::designEventWatcher = nullptr;
    w.world.log().SetTap(nullptr);
    AdmobAdsManager& m = *w.manager;
    Outcome out;
    std::mt19937_64 rng(seed);
    // Gives 0 to n - 1, so n must be positive. All choices come from this one generator, which
    // makes the sequence of calls depend on the seed alone.
    auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
    auto reward = RewardUserDelegate([&out] { ++out.rewards; });

    for (int frame = 0; frame < 30000; ++frame) {
        // Makes 0 to 3 calls before each frame, 1.5 on average, so about 45000 in a session.
        for (int k = 0, n = pick(4); k < n; ++k) {
            const int pos = pick(7);
            // Of the 26 values, 24 and 25 have no case and fall to the default, so
            // LoadInterstitial gets three chances in 26.
            switch (pick(26)) {
            case 0: m.LoadInterstitial(); break;
            case 1: m.LoadVideo(); break;
            case 2: m.LoadRewardedVideo(); break;
            case 3: m.LoadRewardedInterstitial(); break;
            case 4: m.LoadSmallBanner(); break;
            case 5: m.LoadSmallAdaptiveBanner(); break;
            case 6: m.LoadSmallSmartBanner(); break;
            case 7: m.LoadMediumBanner(); break;
            case 8: m.ShowInterstitial(); break;
            case 9: m.ShowVideo(); break;
            case 10: m.ShowRewardedVideo(reward); break;
            case 11: m.ShowRewardedInterstitialAd(reward); break;
            case 12: m.ShowSmallBanner(pos); break;
            case 13: m.ShowSmallAdaptiveBanner(pos); break;
            case 14: m.ShowSmallSmartBanner(pos); break;
            case 15: m.ShowMediumBanner(pos); break;
            case 16: m.HideSmallBannerEvent(); break;
            case 17: m.HideSmallAdaptiveBannerEvent(); break;
            case 18: m.HideSmallSmartBannerEvent(); break;
            case 19: m.HideMediumBannerEvent(); break;
            // Often no ad is being shown at this point; the result is ignored on purpose of mixing
            // such calls in.
            case 20: w.network().CloseShownAd(); break;
            case 21:
            case 22: {
                // The pointers are fetched anew for each click and not kept between frames, and an
                // empty one is skipped.
                eng::adsdk::BannerView* views[] = {m.SmallBanner_High_ECPM.get(), m.SmallAdaptiveBannerMediumEcpm.get(),
                                                   m.SmallSmartBannerHighEcpm.get(), m.MediumBannerLowEcpm.get(),
                                                   m.MediumBannerHighEcpm.get(), m.SmallBanner_Low_ECPM.get()};
                if (auto* v = views[pick(6)]) w.network().ClickBanner(*v);
                break;
            }
            case 23:
                // Flips once in 260 calls on average, roughly 170 times a session, so loads and
                // shows meet both states.
                if (pick(10) == 0) w.world.platform().offline = !w.world.platform().offline;
                break;
            default: m.LoadInterstitial(); break;
            }
        }
        w.world.Frame(AdsWorld::kFrame);
    }
    // Quiet: online, no more calls; everything in flight lands.
    w.world.platform().offline = false;
    // Far above the 0.08 s latency and 0.1 s watch time, so even a load that falls through all
    // three tiers is finished.
    w.Run(3.0);

    auto problem = [&](bool ok, const char* what) {
        if (!ok) out.problems.push_back(what);
    };
    // Exactly one tier must be current for each format. No flag set would leave a load without a
    // tier, and two would make the choice ambiguous.
    problem(OneHot(M::Interstitial_High, M::Interstitial_Medium, M::Interstitial_Low), "interstitial flags");
    problem(OneHot(M::Video_High_Ecpm, M::Video_Medium_Ecpm, M::Video_Low_Ecpm), "video flags");
    problem(OneHot(M::RewardVideo_High_ECPM, M::RewardVideo_Medium_Ecpm, M::RewardVideo_Low_Ecpm), "rewarded flags");
    problem(OneHot(M::SmallBanner_High_Ecpm, M::SmallBanner_Medium_Ecpm, M::SmallBanner_LowEcpm), "small flags");
    problem(OneHot(M::smallAdaptiveBanner_High_Ecpm, M::SmallAdaptiveBanner_Medium_Ecpm, M::SmallAdaptiveBanner_Low_Ecpm),
            "adaptive flags");
    problem(OneHot(M::SmallSmartBanner_High_Ecpm, M::SmallSmartBanner_Medium_Ecpm, M::SmallSmartBanner_Low_Ecpm),
            "smart flags");
    problem(OneHot(M::MediumBanner_High_Ecpm, M::MediumBanner_Medium_Ecpm, M::MediumBanner_Low_Ecpm), "medium flags");
    // Nothing is in flight any more, so no tiered format is still loading.
    problem(M::iAdStatus != S::Loading, "interstitial still loading");
    problem(M::vAdStatus != S::Loading, "video still loading");
    problem(M::rAdStatus != S::Loading, "rewarded still loading");
    for (S s : {M::smallBannerStatus, M::smallAdaptiveBannerStatus, M::smallSmartBannerStatus, M::mediumBannerStatus})
        problem(s != S::Loading, "a banner loading");
    // The rewarded interstitial stays Loading only while its ad waits to be shown.
    problem(M::riAdStatus != S::Loading || m.IsRewardedInterstitialAdReady(), "rewarded interstitial loading");
    // A loaded status of the current tier means its object is ready.
    problem(M::iAdStatus != S::Loaded || m.IsInterstitialAdReady() || Constantss::isAdPlaying, "interstitial loaded");
    // An ad lasts 0.1 s, so one still open after three quiet seconds, or the flag still set, means
    // that a close was lost.
    problem(!w.network().overlay().has_value(), "an overlay left open");
    problem(!Constantss::isAdPlaying, "isAdPlaying left on");
    // The counters are copied now because the network goes with the world below.
    out.requests = w.network().stats().requests;
    out.shows = w.network().stats().shows;
    {
        std::lock_guard<std::mutex> lock(gWorldCreation);
        // The world must go before this function returns, as pending reward delegates hold a
        // reference to the local outcome.
        holder.reset();
    }
    return out;
}

} // namespace

TEST(AdsStress, ThousandsOfRequestsInTwoWorldsStayConsistent) {
    Outcome a, b;
    // Stress reads static manager state without a lock, so that state has to be separate for each
    // thread.
    std::thread ta([&] { a = Stress(11); });
    std::thread tb([&] { b = Stress(12); });
    ta.join();
    tb.join();
    for (const Outcome* o : {&a, &b}) {
        EXPECT_TRUE(o->problems.empty()) << ::testing::PrintToString(o->problems);
        // The lower bounds catch a session that breaks no rule only because it hardly did
        // anything.
        EXPECT_GT(o->requests, 2000u) << o->requests;
        EXPECT_GT(o->shows, 100u) << o->shows;
        EXPECT_GT(o->rewards, 5);
    }
}

namespace {
// A fixed session of calls against a network with random fill and latency.
std::vector<std::string> Session(uint64_t seed) {
    AdsOptions o;
    o.network.defaults.fillRate = 0.5;
    o.network.defaults.latencyMin = 0;
    o.network.defaults.latencyMax = 0.3;
    o.network.watchTime = 0.2;
    // The calls depend only on the frame number, so the seed can change the log only through the
    // world's own random draws.
    o.seed = seed;
    std::unique_ptr<AdsWorld> w;
    {
        std::lock_guard<std::mutex> lock(gWorldCreation);
        w = std::make_unique<AdsWorld>(o);
    }
    std::vector<std::string> log;
    AdmobAdsManager& m = *w->manager;
    for (int f = 0; f < 600; ++f) {
        // The periods share no common factor, so the calls meet in changing combinations: all six
        // at frame 0, only the two loads for 7 and 11 at frame 77.
        if (f % 7 == 0) m.LoadInterstitial();
        if (f % 11 == 0) m.LoadRewardedVideo();
        if (f % 13 == 0) m.ShowInterstitial();
        if (f % 17 == 0) m.ShowRewardedVideo(RewardUserDelegate([] {}));
        if (f % 19 == 0) m.LoadRewardedInterstitial();
        if (f % 23 == 0) m.ShowRewardedInterstitialAd(RewardUserDelegate([] {}));
        w->world.Frame(AdsWorld::kFrame);
    }
    // Copied out before the world is destroyed. The debug texts follow all the hooks, so order is
    // compared within each list and not between them.
    log = w->hooks;
    log.insert(log.end(), w->debug.begin(), w->debug.end());
    {
        std::lock_guard<std::mutex> lock(gWorldCreation);
        w.reset();
    }
    return log;
}
} // namespace

TEST(AdsDeterminism, TheSameSeedAndSessionGiveTheSameLog) {
    const auto a = Session(1);
    // Two empty logs would also be equal, so a minimum length is required first.
    EXPECT_GT(a.size(), 50u);
    EXPECT_EQ(a, Session(1));
    EXPECT_NE(a, Session(2));
}
