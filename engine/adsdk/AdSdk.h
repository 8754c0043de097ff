#pragma once
// The mobile ad SDK as the ad layer sees it: initialisation with an adapter
// readiness map, interstitial, rewarded and rewarded-interstitial ads, banner
// views, their events and the main-thread executor.
//
// Behind it runs the sandbox ad network of AdNetwork.h.  Every event of an ad
// object is raised on the network's worker thread, as a real SDK does; a
// handler must not touch game state there but queue its work with
// MobileAds::Executor().ExecuteInUpdate(), which the frame drains on the main
// thread.  Ad objects are main-thread objects: create, load, show and destroy
// them there.  Destroying (or dropping) an ad object detaches its handlers; an
// event already in flight for it may still reach a handler, so handlers check
// on the main thread that the object they were attached to is still current.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng::adsdk {

class AdNetwork;
namespace detail { struct AdCore; struct NetworkCore; }

/// Banner screen positions, numbered as the mediation interface numbers them.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
const char* ToString(AdPosition p);

/// A banner size in density-independent pixels.
struct AdSize {
    enum class Kind { Fixed, Smart, AnchoredAdaptive };
    int width = 320;
    int height = 50;
    Kind kind = Kind::Fixed;
    static AdSize Banner();          ///< fixed 320x50
    static AdSize MediumRectangle(); ///< fixed 300x250
    static AdSize SmartBanner();     ///< full screen width, height by screen height
    /// Anchored adaptive size for `width` in the current screen orientation.
    static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
    /// Anchored adaptive size for `width` in landscape, whatever the orientation now.
    static AdSize GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width);
    static AdSize GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int width);
    std::string ToString() const;
};

/// A plain ad request (the sandbox reads no extras).
struct AdRequest {};

/// Why a load or a show failed.
struct AdError {
    int code = 0;
    std::string message;
    const std::string& GetMessage() const { return message; }
    /// The text handlers write into their failure logs.
    std::string ToString() const { return message; }
};
using LoadAdError = AdError;

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

/// Revenue of one impression (the paid event).
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State initializationState = State::NotReady;
    std::string description;
    int latencyMs = 0;
};

/// Initialisation result: adapter class name to status, in the network's order.
struct InitializationStatus {
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
    const std::vector<std::pair<std::string, AdapterStatus>>& getAdapterStatusMap() const { return adapters; }
};

/// A thread-safe list of handlers.  Add and Remove on the main thread, Raise on
/// the network's thread; a raise calls a snapshot, outside the lock.
template <class... Args>
class SdkEvent {
public:
    using Fn = std::function<void(Args...)>;
    uint64_t Add(Fn fn) {
        std::lock_guard<std::mutex> lock(m_);
        entries_.emplace_back(++next_, std::move(fn));
        return next_;
    }
    void Remove(uint64_t id) {
        std::lock_guard<std::mutex> lock(m_);
        std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_);
        entries_.clear();
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_);
        return entries_.size();
    }
    void Raise(Args... args) const {
        std::vector<std::pair<uint64_t, Fn>> snapshot;
        {
            std::lock_guard<std::mutex> lock(m_);
            snapshot = entries_;
        }
        for (auto& e : snapshot) e.second(args...);
    }

private:
    mutable std::mutex m_;
    std::vector<std::pair<uint64_t, Fn>> entries_;
    uint64_t next_ = 0;
};

/// Work queued from any thread, run on the main thread when the frame drains it.
class MainThreadExecutor {
public:
    /// Thread-safe.  Queued work runs at the next drain, in the order it was queued.
    void ExecuteInUpdate(std::function<void()> work);
    /// Main thread: runs the work queued before this call (work queued while it
    /// runs waits for the next drain).  Returns how many ran.
    size_t Drain();
    size_t pending() const;
    /// Drops queued work without running it (shutdown).
    void Clear();

private:
    mutable std::mutex m_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

/// The SDK's entry point.
struct MobileAds {
    using InitCallback = std::function<void(const InitializationStatus&)>;
    /// Starts initialisation; `done` is raised on the network's thread.
    static void Initialize(InitCallback done);
    /// The current world's main-thread executor.
    static MainThreadExecutor& Executor();
    static std::shared_ptr<MainThreadExecutor> ExecutorHandle();
};

/// Shared by the full-screen ad kinds: load, readiness, show, destroy.
class FullScreenAd {
public:
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    virtual ~FullScreenAd();

    void LoadAd(const AdRequest& request = {});
    /// True from the loaded event until the ad is shown.
    bool IsLoaded() const;
    void Show();
    /// Detaches every handler and cancels what is in flight for this object.
    void Destroy();
    bool destroyed() const;
    const std::string& adUnitId() const { return unit_; }
    /// Unique per ad object of a run; handlers use it to recognise their object.
    uint64_t serial() const { return serial_; }

protected:
    enum class Kind { Interstitial, Rewarded, RewardedInterstitial };
    FullScreenAd(Kind kind, std::string unit);
    std::shared_ptr<detail::AdCore> core_;
    std::string unit_;
    uint64_t serial_ = 0;
    friend class AdNetwork;
};

/// A full-screen interstitial.
class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string adUnitId);
    SdkEvent<>& OnAdLoaded;
    SdkEvent<const AdError&>& OnAdFailedToLoad;
    SdkEvent<>& OnAdOpening;
    SdkEvent<>& OnAdClosed;
    SdkEvent<const AdError&>& OnAdFailedToShow;
    SdkEvent<const AdValue&>& OnPaidEvent;
};

/// A rewarded video: pays when watched to the end.
class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string adUnitId);
    SdkEvent<>& OnAdLoaded;
    SdkEvent<const AdError&>& OnAdFailedToLoad;
    SdkEvent<>& OnAdOpening;
    SdkEvent<const AdError&>& OnAdFailedToShow;
    SdkEvent<const Reward&>& OnUserEarnedReward;
    SdkEvent<>& OnAdClosed;
    SdkEvent<const AdValue&>& OnPaidEvent;
};

/// A rewarded interstitial: loaded through Load, which hands the ad to its callback.
class RewardedInterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, const AdError*)>;
    /// Requests an ad for `adUnitId`; `done` is raised on the network's thread with
    /// the ad (and no error) or no ad and the error.
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback done);
    /// Shows the ad; `onReward` is raised (network thread) when it was watched to the end.
    void Show(std::function<void(const Reward&)> onReward);
    explicit RewardedInterstitialAd(std::string adUnitId);
    SdkEvent<const AdError&>& OnAdFullScreenContentFailed;
    SdkEvent<>& OnAdFullScreenContentOpened;
    SdkEvent<>& OnAdFullScreenContentClosed;
    SdkEvent<const AdValue&>& OnAdPaid;
};

/// A banner view at a screen position.
class BannerView {
    // Declared first: the event references below are bound to it.
    std::shared_ptr<detail::AdCore> core_;

public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request = {});
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    void Destroy();

    bool visible() const;
    bool loaded() const;
    bool destroyed() const;
    AdPosition position() const;
    AdSize size() const { return size_; }
    const std::string& adUnitId() const { return unit_; }
    uint64_t serial() const { return serial_; }

    SdkEvent<>& OnAdLoaded;
    SdkEvent<const AdError&>& OnAdFailedToLoad;
    SdkEvent<>& OnAdOpening;
    SdkEvent<>& OnAdClosed;
    SdkEvent<const AdValue&>& OnPaidEvent;

private:
    std::string unit_;
    AdSize size_;
    uint64_t serial_ = 0;
    friend class AdNetwork;
};

} // namespace eng::adsdk
