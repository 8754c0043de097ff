#pragma once
// Private to engine/adsdk: the state shared by the network, its worker thread
// and the ad objects.
#include "engine/adsdk/AdNetwork.h"
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace eng::adsdk::detail {

enum class AdKind { Interstitial, Rewarded, RewardedInterstitial, Banner };
const char* ToString(AdKind k);

/// One ad object's state.  The C++ ad object owns it; jobs in flight hold it too,
/// so an event for an object already gone finds it marked destroyed.
struct AdCore {
    AdKind kind = AdKind::Interstitial;
    std::string unit;
    uint64_t serial = 0;
    std::weak_ptr<NetworkCore> net;

    std::atomic<bool> loaded{false};    // filled and not yet shown
    std::atomic<bool> destroyed{false};
    std::atomic<bool> visible{false};   // banners
    std::atomic<bool> impressed{false}; // banners: paid event raised for the current fill
    std::atomic<int> position{0};       // banners

    SdkEvent<> loadedEvent;
    SdkEvent<const AdError&> failedToLoad;
    SdkEvent<> opening;
    SdkEvent<> closed;
    SdkEvent<const AdError&> failedToShow;
    SdkEvent<const Reward&> reward;
    SdkEvent<const AdValue&> paid;

    void DetachAll();
};

std::shared_ptr<AdCore> MakeCore(AdKind kind, std::string unit);

struct NetworkCore {
    // ---- main thread only ----
    AdNetworkConfig config;
    std::mt19937_64 rng;
    struct OverlayState {
        std::shared_ptr<AdCore> ad;
        double shownAt = 0, closesAt = 0;
        std::shared_ptr<std::atomic<bool>> cancelled; // set when closed early: no reward
    };
    std::optional<OverlayState> overlay;
    std::shared_ptr<MainThreadExecutor> executor = std::make_shared<MainThreadExecutor>();
    std::atomic<uint64_t> requests{0}, fills{0}, failures{0}, shows{0}, eventsRaised{0};

    ~NetworkCore();
    double Now() const;
    bool Reachable() const;
    /// Draws latency and outcome for one request of `unit` now.
    struct Outcome { double due; bool fill; AdError error; };
    Outcome Draw(const std::string& unit);

    /// Queues `raise` to run on the worker at session time `due` (main thread).
    void Schedule(double due, std::function<void()> raise);
    /// Raises everything due by `now` on the worker and waits for it (main thread).
    void Pump(double now);
    void Start();
    void Stop();

    // Full-screen and banner operations (main thread).
    void Load(const std::shared_ptr<AdCore>& ad);
    void Show(const std::shared_ptr<AdCore>& ad, std::function<void(const Reward&)> onReward = {});
    void ShowBanner(const std::shared_ptr<AdCore>& ad);
    bool CloseShownAd();
    void EndOverlayIfDue(double now);

private:
    void WorkerLoop();
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::pair<double, uint64_t>, std::function<void()>> timeline_;
    uint64_t seq_ = 0;
    double target_ = 0;
    uint64_t requested_ = 0, done_ = 0;
    bool stop_ = false;
    bool raisingInline_ = false; // Pump is raising events on the event loop
    std::thread worker_;
};

} // namespace eng::adsdk::detail
