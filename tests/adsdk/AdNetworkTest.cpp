// The sandbox ad network: configuration, worker-thread events drained on the
// main thread at their due time, determinism, overlays, rewards and shutdown.
#include "engine/adsdk/AdNetwork.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <tuple>

using namespace eng;
using namespace eng::adsdk;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A world with the sandbox network installed and its log muted. The network gets its random seed
// through the world, so a test fixes both by passing one number.
struct Net {
    explicit Net(AdNetworkConfig cfg = {}, uint64_t seed = 1) : world(MakeCfg(seed)) {
        world.log().SetMuted(true);
        net = &AdNetwork::Install(world, std::move(cfg));
    }
    // The seed has to be in the configuration before the world is constructed, hence a helper that
    // can be called from the initialiser list.
    static WorldConfig MakeCfg(uint64_t seed) {
        WorldConfig c;
        c.seed = seed;
        return c;
    }
    void Run(double seconds) {
        // Rounds to the nearest whole frame: 0.45 s gives 27 frames and 0.1 s gives 6. Plain
        // truncation could lose a frame when the division lands just below a whole number.
        for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) world.Frame(kFrame);
    }
    World world;
    AdNetwork* net = nullptr;
};

// Equal latency bounds make the due time exact, so tests can look just before and just after it.
AdNetworkConfig Fixed(double fill, double latency) {
    AdNetworkConfig c;
    c.defaults.fillRate = fill;
    c.defaults.latencyMin = c.defaults.latencyMax = latency;
    return c;
}

} // namespace

TEST(AdNetworkConfig, ParsesEveryField) {
    AdNetworkConfig c;
    std::string err;
    ASSERT_TRUE(ParseAdNetworkConfig(R"({
        "default": {"fill": 0.5, "latency": [0.1, 0.4], "error": "Request Error: No ad to show."},
        "units": {"test/interstitial-high": {"fill": 0}},
        "offline": [[10, 20]], "watchTime": 2, "initLatency": 0.3, "offlineError": "down",
        "adapters": [{"name": "X.MobileAds", "ready": true}, {"name": "Y", "ready": false, "description": "Timeout"}]
    })", c, err)) << err;
    EXPECT_DOUBLE_EQ(c.defaults.fillRate, 0.5);
    EXPECT_DOUBLE_EQ(c.defaults.latencyMax, 0.4);
    EXPECT_DOUBLE_EQ(c.For("test/interstitial-high").fillRate, 0);
    // A unit inherits what it does not set from the default.
    EXPECT_EQ(c.For("test/interstitial-high").errorText, "Request Error: No ad to show.");
    // A unit without an entry of its own gets the defaults.
    EXPECT_DOUBLE_EQ(c.For("other").fillRate, 0.5);
    // The period includes its start and excludes its end.
    EXPECT_TRUE(c.OfflineAt(10));
    EXPECT_FALSE(c.OfflineAt(20));
    ASSERT_EQ(c.adapters.size(), 2u);
    EXPECT_EQ(c.adapters[1].second.description, "Timeout");
    EXPECT_EQ(c.adapters[1].second.initializationState, AdapterStatus::State::NotReady);
}

// Each case has one defect and names a part of the message that must point to it, such as the unit
// or the array index. Only that part is searched for, so the rest of the wording may change.
TEST(AdNetworkConfig, RejectsBadInputWithAMessage) {
    struct Case { const char* json; const char* mentions; };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "JSON object"},
        {R"({"defualt": {}})", "unknown key \"defualt\""},
        {R"({"default": {"fill": 1.5}})", "\"fill\" must be between 0 and 1"},
        {R"({"default": {"fill": "x"}})", "\"fill\" must be a number"},
        {R"({"default": {"latency": [0.5, 0.1]}})", "\"latency\""},
        {R"({"default": {"latency": -1}})", "\"latency\""},
        {R"({"units": {"u": {"error": 3}}})", "\"units\".\"u\": \"error\" must be a string"},
        {R"({"offline": [[5, 1]]})", "\"offline\"[0]"},
        {R"({"watchTime": -2})", "\"watchTime\""},
        {R"({"adapters": [{"ready": true}]})", "\"adapters\"[0]: \"name\""},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a message left from the one before cannot satisfy the check.
        AdNetworkConfig cfg;
        std::string err;
        EXPECT_FALSE(ParseAdNetworkConfig(c.json, cfg, err)) << c.json;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.json << " -> " << err;
    }
    AdNetworkConfig cfg;
    std::string err;
    EXPECT_FALSE(LoadAdNetworkConfig("/nonexistent/ads.json", cfg, err));
    // The whole message is compared, including the path, so the user can see which file was meant.
    EXPECT_EQ(err, "--ads /nonexistent/ads.json: cannot be read");
}

// The latency is 0.5 s. After 27 frames, or 0.45 s, nothing may have happened; six more frames
// reach 0.55 s and the event must have run.
TEST(AdNetwork, EventsAreRaisedOnTheWorkerAndRunOnTheMainThreadWhenDue) {
    Net n(Fixed(1, 0.5));
    const auto mainId = std::this_thread::get_id();
    // Written on the worker thread and read on the main one, so it is atomic. The counter below is
    // touched only on the main thread and can be a plain int.
    std::atomic<bool> raisedOffMain{false};
    int ranOnMain = 0;
    InterstitialAd ad("unit");
    ad.OnAdLoaded.Add([&] {
        raisedOffMain = std::this_thread::get_id() != mainId;
        // The handler itself runs on the worker. Work handed to the executor waits for the main
        // thread, which is how handlers get back to it.
        MobileAds::Executor().ExecuteInUpdate([&] {
            EXPECT_EQ(std::this_thread::get_id(), mainId);
            ++ranOnMain;
        });
    });
    ad.LoadAd();
    n.Run(0.45);
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_EQ(ranOnMain, 0);
    n.Run(0.1);
    EXPECT_TRUE(raisedOffMain);
    EXPECT_EQ(ranOnMain, 1);
    EXPECT_TRUE(ad.IsLoaded());
}

TEST(AdNetwork, SameSeedGivesTheSameOutcomes) {
    auto outcomes = [](uint64_t seed) {
        AdNetworkConfig c;
        c.defaults.fillRate = 0.5;
        // The spread of latencies makes the order of the answers depend on the draws too, and the
        // one second run below is longer than the slowest of them.
        c.defaults.latencyMin = 0.05;
        c.defaults.latencyMax = 0.6;
        Net n(c, seed);
        std::string log;
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 40; ++i) {
            auto ad = std::make_unique<InterstitialAd>("u" + std::to_string(i));
            // The log is appended to only through the executor, so the string is used by one
            // thread and needs no lock.
            ad->OnAdLoaded.Add([&log, i] { MobileAds::Executor().ExecuteInUpdate([&log, i] { log += "L" + std::to_string(i); }); });
            ad->OnAdFailedToLoad.Add([&log, i](const AdError&) {
                MobileAds::Executor().ExecuteInUpdate([&log, i] { log += "F" + std::to_string(i); });
            });
            ad->LoadAd();
            // The ads are kept until the function ends, because a destroyed ad gets no more
            // events.
            ads.push_back(std::move(ad));
        }
        n.Run(1.0);
        return log;
    };
    const std::string a = outcomes(7);
    EXPECT_EQ(a, outcomes(7));
    EXPECT_NE(a, outcomes(8));
    // Both outcomes must occur, otherwise the equal logs would say nothing about the fill draws.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
}

// A browser page has no threads: there the network raises its events on the event loop,
// inside the frame.  The same requests must give the same events in the same order, with
// the handlers' work still waiting for the executor's drain.
TEST(AdNetwork, OnTheEventLoopTheSameEventsComeInTheSameOrder) {
    // Plays the same requests with or without the worker and returns the log at 0.3 s, the final
    // log, and how many events were raised on the main thread.
    auto events = [](bool onEventLoop) {
        AdNetworkConfig c;
        c.defaults.fillRate = 0.5;
        c.defaults.latencyMin = 0.05;
        c.defaults.latencyMax = 0.6;
        c.onEventLoop = onEventLoop;
        Net n(c, 11);
        const auto mainId = std::this_thread::get_id();
        std::string log;
        int raisedOnMain = 0;
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 30; ++i) {
            // Thirty ads share seven unit names, so several requests for the same unit are in
            // flight together.
            auto ad = std::make_unique<InterstitialAd>("u" + std::to_string(i % 7));
            auto note = [&, i](const char* what) {
                // Adds 1 when the event is raised on the main thread and 0 otherwise. This is
                // counted at the moment of raising, while the log entry waits for the drain.
                raisedOnMain += std::this_thread::get_id() == mainId;
                MobileAds::Executor().ExecuteInUpdate([&log, i, what] { log += what + std::to_string(i) + " "; });
            };
            ad->OnAdLoaded.Add([note] { note("L"); });
            ad->OnAdFailedToLoad.Add([note](const AdError&) { note("F"); });
            ad->LoadAd();
            ads.push_back(std::move(ad));
        }
        n.Run(0.3);
        // Taken while slower requests are still pending, so the timing of the events is compared
        // and not just their final order.
        const std::string early = log;
        // Reloads while others are in flight, and a second round.
        for (int i = 0; i < 30; i += 3) ads[i]->LoadAd();
        n.Run(1.0);
        return std::make_tuple(early, log, raisedOnMain);
    };
    const auto [threadEarly, threadLog, threadOnMain] = events(false);
    const auto [loopEarly, loopLog, loopOnMain] = events(true);
    EXPECT_EQ(threadOnMain, 0) << "with a worker, events are raised off the main thread";
    // There are 30 first loads and 10 reloads, so more than 30 events means that reloads were
    // answered on this path as well.
    EXPECT_GT(loopOnMain, 30) << "on the event loop, every event is raised on the main thread";
    // Without this, two empty early logs would pass as equal.
    EXPECT_FALSE(loopEarly.empty());
    EXPECT_EQ(loopEarly, threadEarly);
    EXPECT_EQ(loopLog, threadLog);
}

TEST(AdNetwork, RewardedAdPaysWhenWatchedToTheEndAndNotWhenClosedEarly) {
    AdNetworkConfig c = Fixed(1, 0.1);
    c.watchTime = 2;
    Net n(c);
    // Both rounds use the same network, so the second also shows that the first left no overlay
    // behind.
    for (bool closeEarly : {false, true}) {
        RewardedAd ad("rewarded");
        // Atomic because the handlers run on the worker thread while the test reads the counts.
        std::atomic<int> rewards{0}, closes{0}, opens{0};
        ad.OnAdOpening.Add([&] { ++opens; });
        ad.OnUserEarnedReward.Add([&](const Reward&) { ++rewards; });
        ad.OnAdClosed.Add([&] { ++closes; });
        ad.LoadAd();
        n.Run(0.2);
        ASSERT_TRUE(ad.IsLoaded());
        ad.Show();
        EXPECT_FALSE(ad.IsLoaded()); // an ad is shown once
        n.Run(0.1);
        EXPECT_EQ(opens, 1);
        ASSERT_TRUE(n.net->overlay().has_value());
        EXPECT_EQ(n.net->overlay()->kind, "rewarded");
        if (closeEarly) {
            EXPECT_TRUE(n.net->CloseShownAd());
        }
        // Passes the 2 s watch time in both rounds. After an early close this shows that the
        // normal end does not come later with a second close or a reward.
        n.Run(2.1);
        EXPECT_EQ(rewards, closeEarly ? 0 : 1);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(n.net->overlay().has_value());
    }
}

TEST(AdNetwork, ShowWithoutAFillFailsToShow) {
    Net n(Fixed(0, 0.1));
    InterstitialAd ad("unit");
    std::atomic<int> failedLoad{0}, failedShow{0};
    ad.OnAdFailedToLoad.Add([&](const AdError& e) {
        // An expectation inside a handler proves nothing if the handler is not called, so the
        // calls are counted as well.
        EXPECT_EQ(e.ToString(), "No fill.");
        ++failedLoad;
    });
    ad.OnAdFailedToShow.Add([&](const AdError&) { ++failedShow; });
    ad.LoadAd();
    n.Run(0.2);
    // Showing without a loaded ad is answered with a failure event and opens no overlay; it is not
    // silently ignored.
    ad.Show();
    n.Run(0.1);
    EXPECT_EQ(failedLoad, 1);
    EXPECT_EQ(failedShow, 1);
    EXPECT_FALSE(n.net->overlay().has_value());
}

TEST(AdNetwork, OfflinePeriodsFailRequestsAndSetReachability) {
    AdNetworkConfig c = Fixed(1, 0.1);
    c.offline.push_back({1.0, 2.0});
    Net n(c);
    EXPECT_TRUE(SystemInfo::internetReachable());
    // Moves to 1.2 s, inside the offline period from 1 to 2 s. The request is made and answered
    // there, and the last run ends at about 2.4 s, when the network is reachable again.
    n.Run(1.2);
    EXPECT_FALSE(SystemInfo::internetReachable());
    InterstitialAd ad("unit");
    std::string error;
    ad.OnAdFailedToLoad.Add([&](const AdError& e) { error = e.ToString(); }); // read after the handshake
    ad.LoadAd();
    n.Run(0.2);
    // The network was given a copy of the configuration, so the text can still be read from the
    // local one.
    EXPECT_EQ(error, c.offlineErrorText);
    n.Run(1.0);
    EXPECT_TRUE(SystemInfo::internetReachable());
}

TEST(AdNetwork, DestroyedAdsHearNothingAndShutdownDropsWhatIsInFlight) {
    // Declared outside the block so that it outlives the network and every handler that refers to
    // it.
    std::atomic<int> heard{0};
    {
        Net n(Fixed(1, 0.3));
        auto ad = std::make_unique<InterstitialAd>("unit");
        ad->OnAdLoaded.Add([&] { ++heard; });
        ad->LoadAd();
        // Destroyed with its request still in flight, so the answer comes for an ad that may no
        // longer be told.
        ad->Destroy();
        BannerView banner("b", AdSize::Banner(), AdPosition::Top);
        banner.OnAdLoaded.Add([&] { ++heard; });
        banner.LoadAd();
        n.Run(0.5);
        EXPECT_EQ(heard, 1); // the banner only
        // Requests still in flight when the world goes.
        InterstitialAd late("late");
        // Adds 100 so that a late event would stand out: the count would be 101, not a second
        // banner event's 2.
        late.OnAdLoaded.Add([&] { heard += 100; });
        late.LoadAd();
    }
    EXPECT_EQ(heard, 1);
}

TEST(AdNetwork, BannersPayOnTheirFirstImpressionAndOpenOnAClick) {
    AdNetworkConfig c = Fixed(1, 0.1);
    c.watchTime = 1;
    Net n(c);
    BannerView b("b", AdSize::MediumRectangle(), AdPosition::BottomLeft);
    std::atomic<int> paid{0}, opened{0}, closed{0};
    b.OnPaidEvent.Add([&](const AdValue&) { ++paid; });
    b.OnAdOpening.Add([&] { ++opened; });
    b.OnAdClosed.Add([&] { ++closed; });
    // A click on a banner that has not loaded is refused.
    EXPECT_FALSE(n.net->ClickBanner(b));
    b.LoadAd();
    // Shown before its load has landed; the banner keeps the wish and is visible once loaded.
    b.Show();
    n.Run(0.2);
    EXPECT_TRUE(b.loaded());
    EXPECT_TRUE(b.visible());
    // Hiding and showing again must not count as another first impression, so one payment is
    // expected below.
    b.Hide();
    b.Show();
    b.SetPosition(AdPosition::Bottom);
    n.Run(0.1);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(b.position(), AdPosition::Bottom);
    EXPECT_TRUE(n.net->ClickBanner(b));
    // The click opens the ad for the 1 s watch time, after which it closes by itself.
    n.Run(1.1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST(AdSize, SizesOfTheBannerKinds) {
    Net n;
    EXPECT_EQ(AdSize::Banner().width, 320);
    EXPECT_EQ(AdSize::Banner().height, 50);
    EXPECT_EQ(AdSize::MediumRectangle().height, 250);
    EXPECT_EQ(AdSize::SmartBanner().width, Screen::width());
    AdSize land = AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(480);
    AdSize port = AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(480);
    EXPECT_EQ(land.width, 480);
    EXPECT_LT(land.height, port.height);
    // The result equals the portrait size, so the default screen counts as portrait.
    EXPECT_EQ(AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(480).height, port.height);
}
