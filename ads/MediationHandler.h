#pragma once
// The one interface through which the game asks for advertising, and the
// loading status of each ad format.  Callers never see tiers, ad units or the
// SDK.  Requests that cannot be served are dropped; callers learn only from
// the readiness queries and ShowRewardedVideo's result.  Main thread only.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

/// Loading status of one ad format (of its current tier).
enum class AdLoadingStatus : int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };
const char* ToString(AdLoadingStatus s);

/// Whether this device gets ads at all.
enum class AdType : int32_t { NoAd = 0, Ad = 1 };

/// No arguments, no result.  Declared for general use; nothing calls them.
using BasicCallBack = std::function<void()>;
using BasicCallBackWithParams = std::function<void(int32_t pValue)>;

class MediationHandler : public eng::Component {
public:
    /// The reward callback of a rewarded show: a list of callables run in order.
    /// A callable given with an owner is skipped once that owner is destroyed, so
    /// a reward that arrives after its screen has gone never calls into it.
    class RewardUserDelegate {
    public:
        RewardUserDelegate() = default;
        /// Any callable without arguments, called whatever happens to its captures.
        template <class F, class = std::enable_if_t<std::is_invocable_v<F&> &&
                                                    !std::is_same_v<std::decay_t<F>, RewardUserDelegate>>>
        RewardUserDelegate(F fn) { Add(nullptr, std::function<void()>(std::move(fn))); }
        RewardUserDelegate(const eng::Tracked* owner, std::function<void()> fn) { Add(owner, std::move(fn)); }
        RewardUserDelegate& Add(const eng::Tracked* owner, std::function<void()> fn);
        /// Calls every live callable once, in the order they were added.
        void Invoke() const;
        void operator()() const { Invoke(); }
        explicit operator bool() const { return !entries_.empty(); }
    private:
        struct Entry { eng::Handle owner; bool checked = false; std::function<void()> fn; };
        std::vector<Entry> entries_;
    };

    /// Ad when this device shows ads; decided once by the implementation at its creation.
    AdType AdTypes = AdType::NoAd;

    // Status of each format's current tier; written only by the implementation.
    static inline thread_local AdLoadingStatus iAdStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus smallBannerStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus smallAdaptiveBannerStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus smallSmartBannerStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus mediumBannerStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus vAdStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus rAdStatus = AdLoadingStatus::NotLoaded;
    static inline thread_local AdLoadingStatus riAdStatus = AdLoadingStatus::NotLoaded;

    // ---- the interface (banner positions: top 0, bottom 1, top-left 2, top-right 3,
    //      bottom-left 4, bottom-right 5, centre 6) ----
    virtual bool IsRewardedAdReady() = 0;             ///< the current tier's rewarded video is loaded
    virtual bool IsRewardedInterstitialAdReady() = 0; ///< a rewarded interstitial is loaded and not yet shown
    virtual bool IsMediumBannerReady() = 0;
    virtual bool IsSmallBannerReady() = 0;
    virtual bool IsSmallAdaptiveBannerReady() = 0;
    virtual bool IsSmallSmartBannerReady() = 0;
    virtual bool IsVideoAdReady() = 0;                ///< the current tier's video is loaded
    virtual bool IsInterstitialAdReady() = 0;         ///< the current tier's interstitial is loaded
    virtual void LoadSmallBanner() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void LoadSmallAdaptiveBanner() = 0;
    virtual void LoadInterstitial() = 0;              ///< walks down the tiers by itself on failure
    virtual void LoadVideo() = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void LoadRewardedInterstitial() = 0;      ///< single unit, no tiers
    virtual void ShowInterstitial() = 0;              ///< shows the current tier's interstitial if loaded
    virtual void ShowVideo() = 0;
    virtual void ShowSmallBanner(int pos) = 0;
    virtual void ShowSmallAdaptiveBanner(int pos) = 0;
    virtual void ShowSmallSmartBanner(int pos) = 0;
    virtual void ShowMediumBanner(int pos) = 0;
    virtual void HideSmallBannerEvent() = 0;
    virtual void HideSmallAdaptiveBannerEvent() = 0;
    virtual void HideSmallSmartBannerEvent() = 0;
    virtual void HideMediumBannerEvent() = 0;
    /// True when a rewarded video was put on screen; `_delegate` runs when the reward is earned.
    virtual bool ShowRewardedVideo(RewardUserDelegate _delegate) = 0;
    /// `_delegate` runs when the rewarded interstitial is dismissed.
    virtual void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) = 0;

    // ---- forwarding operations for on-screen controls ----
    void ShowSbanner(int pos) { ShowSmallBanner(pos); }
    void ShowMbanner(int pos) { ShowMediumBanner(pos); }
    void hideSmallBanner() { HideSmallBannerEvent(); }
    void HideSmallAdaptiveBanner() { HideSmallAdaptiveBannerEvent(); }
    void hideMediumBanner() { HideMediumBannerEvent(); }

    /// Puts every status back to NotLoaded (a new run on this thread).
    static void ResetStatuses();

protected:
    /// Registers the forwarding operations as "MediationHandler.<Op>".
    void RegisterForwardingOperations();
};

using RewardUserDelegate = MediationHandler::RewardUserDelegate;
