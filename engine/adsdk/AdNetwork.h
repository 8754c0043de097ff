#pragma once
// The sandbox ad network behind the SDK of AdSdk.h: a world service.
//
// Requests are served after a latency and fill or fail as configured (per ad
// unit or by default: fill rate, latency range, error text; plus offline
// periods).  Outcomes and latencies are drawn on the main thread, from the
// network's own random source (seeded from the world's seed, without drawing
// from the world's), when the request is made.  Every event is then raised on
// the network's worker thread at its due time on the session clock
// (eng::Time::unscaledTime()).  Before the frame drains the executor, the main
// thread hands the worker the frame's time and waits until every event due by
// then has been raised; so the same seed and session give the same log,
// while events are still raised off the main thread.
//
// A shown full-screen ad is an overlay that closes by itself after the watch
// time (or earlier through CloseShownAd, its close button); a rewarded ad pays
// its reward when it was watched to the end.
#include "engine/adsdk/AdSdk.h"
#include "engine/core/FrameSystem.h"
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class World;
}

namespace eng::adsdk {

/// How the network serves the requests of one ad unit.
struct UnitBehaviour {
    double fillRate = 1.0;    ///< chance that a request fills, 0..1
    double latencyMin = 0.2;  ///< seconds of session time before the answer
    double latencyMax = 0.5;  ///< seconds; drawn uniformly in [min, max]
    std::string errorText = "No fill."; ///< the error of a request that does not fill
};

struct OfflinePeriod {
    double from = 0; ///< session seconds, inclusive
    double to = 0;   ///< session seconds, exclusive
};

struct AdNetworkConfig {
    UnitBehaviour defaults;                       ///< every unit not listed in `units`
    std::map<std::string, UnitBehaviour> units;   ///< by ad-unit identifier
    std::vector<OfflinePeriod> offline;           ///< no network during these periods
    double watchTime = 3.0;                       ///< seconds a shown full-screen ad stays on screen
    double initLatency = 0.1;                     ///< seconds until initialisation completes
    /// The adapter readiness map reported at initialisation, in this order.
    std::vector<std::pair<std::string, AdapterStatus>> adapters = DefaultAdapters();
    std::string offlineErrorText = "Network Error: the device is offline.";
    /// Events raised within the frame on the main thread's event loop instead of on a
    /// worker thread: the same events in the same order, their handlers' work still queued
    /// to the main-thread executor.  A browser page has no threads, so it runs this way.
#ifdef __EMSCRIPTEN__
    bool onEventLoop = true;
#else
    bool onEventLoop = false;
#endif

    static std::vector<std::pair<std::string, AdapterStatus>> DefaultAdapters();
    const UnitBehaviour& For(const std::string& unit) const;
    bool OfflineAt(double t) const;
};

/// Reads a configuration from JSON text.  On bad input returns false and sets
/// `error` to a one-line message naming what is wrong.
bool ParseAdNetworkConfig(const std::string& json, AdNetworkConfig& out, std::string& error);
/// The largest configuration file read: a configuration is a few hundred bytes.
constexpr size_t kMaxConfigBytes = size_t(1) << 20;
/// The same from a file (`--ads FILE`): only a regular file of at most kMaxConfigBytes
/// is read (a FIFO or a device is refused without waiting on it); the message names the file.
bool LoadAdNetworkConfig(const std::string& path, AdNetworkConfig& out, std::string& error);

namespace detail { struct NetworkCore; }

class AdNetwork {
public:
    /// Installs the network in `world` (a service and its frame system) with `config`,
    /// replacing the configuration of one already installed.
    static AdNetwork& Install(World& world, const AdNetworkConfig& config);
    static AdNetwork& Install(World& world); ///< with the default configuration
    /// The current world's network; installs one with the default configuration if none.
    static AdNetwork& Current();
    static AdNetwork* CurrentOrNull();

    AdNetwork(World& world, const AdNetworkConfig& config);
    ~AdNetwork(); // stops and joins the worker
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    const AdNetworkConfig& config() const;
    void SetConfig(const AdNetworkConfig& config);
    /// Whether the network is reachable now (not --offline, not in an offline period).
    bool reachable() const;

    /// Main thread: raises (on the worker) every event due by `now`, then returns.
    void Pump(double now);
    /// Main thread: Pump at the session clock, then drain the executor.
    void RunFrame();
    /// Stops the worker; later requests are never answered.  Idempotent.
    void Shutdown();

    MainThreadExecutor& executor();
    std::shared_ptr<MainThreadExecutor> executorHandle();

    /// The full-screen ad on screen now, if any.
    struct Overlay { std::string adUnitId; std::string kind; double shownAt = 0; double closesAt = 0; };
    std::optional<Overlay> overlay() const;
    /// The overlay's close button: closes the shown ad now (a rewarded ad closed before
    /// the end of its watch time pays nothing).  False when nothing is shown.
    bool CloseShownAd();
    /// A user's tap on a visible, loaded banner: opening now, closed after the watch time.
    bool ClickBanner(BannerView& view);

    /// Counters for tests and the inspector.
    struct Stats { uint64_t requests = 0, fills = 0, failures = 0, shows = 0, eventsRaised = 0; };
    Stats stats() const;

    std::shared_ptr<detail::NetworkCore> core() const { return core_; }

private:
    std::shared_ptr<detail::NetworkCore> core_;
};

/// Drains the network during the frame's main-thread-queue phase; stops it at shutdown.
class AdSdkSystem : public FrameSystem {
public:
    explicit AdSdkSystem(std::weak_ptr<detail::NetworkCore> core) : core_(std::move(core)) {}
    int order() const override { return 50; }
    void MainThreadQueue() override;
    void Shutdown() override;
private:
    std::weak_ptr<detail::NetworkCore> core_;
};

} // namespace eng::adsdk
