#pragma once
// The one implementation of the mediation interface.  Created with the first
// scene and kept through every scene change; reached through `Instance`.
//
// Every tiered format keeps one ad object per eCPM tier (high, medium, low), a
// one-hot set of tier flags naming the current tier, and two chain events
// through which a failed request is retried one tier lower at once.
//
// Threads: the SDK raises its events on its own thread.  Every handler the
// manager attaches only queues a closure on the SDK's main-thread executor;
// the closure runs during the frame, checks that this manager is still alive
// and that the ad object it was attached to is still the current one, and only
// then does its work.  So nothing here is touched off the main thread.
#include "ads/AdmobGAEvents.h"
#include "ads/AdmobId.h"
#include "ads/MediationHandler.h"
#include "engine/adsdk/AdSdk.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include <deque>
#include <memory>
#include <string>

struct AdFormat;
struct AdTier;

class AdmobAdsManager : public MediationHandler {
public:
    /// The manager of the run (null when none lives in this world).
    static inline thread_local eng::Shared<AdmobAdsManager> Instance;

    // ---- scene data ----
    bool enableTestAds = false; ///< use TestAdmob_ID instead of AndroidAdmob_ID
    AdmobId AndroidAdmob_ID;    ///< production identifiers
    AdmobId IosAndroid_ID;      ///< a second set; not used by the code
    AdmobId TestAdmob_ID;       ///< test identifiers
    AdmobId ADMOB_ID;           ///< the set in use, chosen at creation

    // ---- state ----
    bool removeAds = false;          ///< preference "RemoveAds" was 1 at creation
    bool isAdmobInitialized = false; ///< the SDK's AdMob adapter reported ready
    static inline thread_local bool IsInitilized = false; ///< an interstitial loaded while ads were not removed
    static inline thread_local RewardUserDelegate NotifyReward; ///< callback of the last rewarded show

    // ---- ad objects, per tier (high, medium, low) ----
    std::unique_ptr<eng::adsdk::InterstitialAd> interstitial, interstitial2, interstitial3;
    std::unique_ptr<eng::adsdk::InterstitialAd> videoAd, videoAd2, videoAd3;
    std::unique_ptr<eng::adsdk::RewardedAd> rewardBasedVideoHighEcpm, rewardBasedVideoMediumEcpm,
        rewardBasedVideoLowEcpm;
    std::shared_ptr<eng::adsdk::RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialLoaded = false;
    std::unique_ptr<eng::adsdk::BannerView> SmallBanner_High_ECPM, SmallBanner_Medium_ECPM, SmallBanner_Low_ECPM;
    std::unique_ptr<eng::adsdk::BannerView> SmallAdaptiveBannerhighEcpm, SmallAdaptiveBannerMediumEcpm,
        SmallAdaptiveBannerLowEcpm;
    std::unique_ptr<eng::adsdk::BannerView> SmallSmartBannerHighEcpm, SmallSmartBannermediumEcpm,
        SmallSmartBannerLowEcpm;
    std::unique_ptr<eng::adsdk::BannerView> MediumBannerHighEcpm, MediumBannerMediumEcpm, MediumBannerLowEcpm;

    // ---- tier flags (exactly one of each format's three is true) ----
    static inline thread_local bool Interstitial_High = true, Interstitial_Medium = false, Interstitial_Low = false;
    static inline thread_local bool Video_High_Ecpm = true, Video_Medium_Ecpm = false, Video_Low_Ecpm = false;
    static inline thread_local bool RewardVideo_High_ECPM = true, RewardVideo_Medium_Ecpm = false,
                                    RewardVideo_Low_Ecpm = false;
    static inline thread_local bool SmallBanner_High_Ecpm = true, SmallBanner_Medium_Ecpm = false,
                                    SmallBanner_LowEcpm = false;
    static inline thread_local bool smallAdaptiveBanner_High_Ecpm = true, SmallAdaptiveBanner_Medium_Ecpm = false,
                                    SmallAdaptiveBanner_Low_Ecpm = false;
    static inline thread_local bool SmallSmartBanner_High_Ecpm = true, SmallSmartBanner_Medium_Ecpm = false,
                                    SmallSmartBanner_Low_Ecpm = false;
    static inline thread_local bool MediumBanner_High_Ecpm = true, MediumBanner_Medium_Ecpm = false,
                                    MediumBanner_Low_Ecpm = false;

    // ---- loaded flags of the banners ----
    static inline thread_local bool isSmallBannerLoaded = false;
    bool isSmallAdaptiveBannerLoaded = false;
    bool isSmallSmartBannerLoaded = false;
    static inline thread_local bool isMediumBannerLoaded = false;

    // ---- chain events (to medium, to low); only the manager's own load of the
    //      same format is ever listed.  Add/Remove/Raise/Count as eng::Event. ----
    using MediumECPM = eng::Event<>;
    using LowECPM = eng::Event<>;
    using VideoMediumECPM = eng::Event<>;
    using VideoLowECPM = eng::Event<>;
    using RewardVideoMediumEcpm = eng::Event<>;
    using RewardVideoLowEcpm = eng::Event<>;
    using SmallBannerMediumEcpm = eng::Event<>;
    using SmallBannerLowECPM = eng::Event<>;
    using SmallAdaptiveBannerMediumECPM = eng::Event<>;
    using SmallAdaptiveBannerLowECPM = eng::Event<>;
    using SmallSmartBannerMediumECPM = eng::Event<>;
    using SmallSmartBannerLowECPM = eng::Event<>;
    using MediumBannerMediumECPM = eng::Event<>;
    using MediumBannerLowECPM = eng::Event<>;
    static inline thread_local MediumECPM mediumECPM;
    static inline thread_local LowECPM lowEcpm;
    static inline thread_local VideoMediumECPM videomediumEcpm;
    static inline thread_local VideoLowECPM videoLowEcpm;
    static inline thread_local RewardVideoMediumEcpm RewardVideoMediumECPM;
    static inline thread_local RewardVideoLowEcpm RewardVideoLowECPM;
    static inline thread_local SmallBannerMediumEcpm SmallBannerMediumECPM;
    static inline thread_local SmallBannerLowECPM SmallBannerLowEcpm;
    static inline thread_local SmallAdaptiveBannerMediumECPM SmallAdaptivebannerMediumEcpm;
    static inline thread_local SmallAdaptiveBannerLowECPM SmallAdaptivebannerLowEcpm;
    static inline thread_local SmallSmartBannerMediumECPM SmallsmartBannermediumEcpm;
    static inline thread_local SmallSmartBannerLowECPM SmallsmartBannerLowEcpm;
    static inline thread_local MediumBannerMediumECPM MediumbannerMediumEcpm;
    static inline thread_local MediumBannerLowECPM MediumbannerLowEcpm;

    AdmobAdsManager();
    ~AdmobAdsManager() override;

    // ---- lifecycle ----
    void OnCreate() override; ///< Instance, survive, remove-ads, memory gate, identifier set
    void OnStart() override;  ///< Init (exceptions dropped)
    void OnDestroy() override;

    // ---- the interface ----
    bool IsRewardedAdReady() override;
    bool IsRewardedInterstitialAdReady() override;
    bool IsMediumBannerReady() override;
    bool IsSmallBannerReady() override;
    bool IsSmallAdaptiveBannerReady() override;
    bool IsSmallSmartBannerReady() override;
    bool IsVideoAdReady() override;
    bool IsInterstitialAdReady() override;
    void LoadSmallBanner() override;
    void LoadMediumBanner() override;
    void LoadSmallAdaptiveBanner() override;
    void LoadInterstitial() override;
    void LoadVideo() override;
    void LoadRewardedVideo() override;
    void LoadRewardedInterstitial() override;
    void ShowInterstitial() override;
    void ShowVideo() override;
    void ShowSmallBanner(int pos) override;
    void ShowSmallAdaptiveBanner(int pos) override;
    void ShowSmallSmartBanner(int pos) override;
    void ShowMediumBanner(int pos) override;
    void HideSmallBannerEvent() override;
    void HideSmallAdaptiveBannerEvent() override;
    void HideSmallSmartBannerEvent() override;
    void HideMediumBannerEvent() override;
    bool ShowRewardedVideo(RewardUserDelegate _delegate) override;
    void ShowRewardedInterstitialAd(RewardUserDelegate _delegate) override;

    // ---- the manager's own operations ----
    void initAdmob();
    void Init();
    void MediationAdapterConsent(const std::string& AdapterClassname);
    void CreateAdsObjects();
    void LoadAllAds();
    void BindAdsEvent() {}
    void OnInterstitialClose() {}
    void RewardedLoading(bool /*state*/) {}
    void LoadSmallSmartBanner();
    void SmallBannerLoadOrShow();
    void AdptiveBannerLoadOrShow();
    void MediumBannerLoadOrShow();
    void ShowRewardedVideoBtnEvent();
    void EventGiveReward();
    /// Completion of a rewarded-interstitial load (main thread).
    void adLoadCallback(std::shared_ptr<eng::adsdk::RewardedInterstitialAd> ad, const eng::adsdk::AdError* error);
    void userEarnedRewardCallback(const eng::adsdk::Reward&) {}

    // ---- inspection (testers' ad inspector and the `dump ads` session line) ----
    /// One line of JSON: per format its current tier, status, loaded flag and last events.
    std::string DumpJson();
    /// Puts every static of the ad layer back to its start value (a new run on this thread).
    static void ResetSharedState();

private:
    friend struct AdFormat;
    friend struct AdTier;
    enum class Tier { High = 0, Medium = 1, Low = 2 };
    enum Format { kInterstitial, kVideo, kRewarded, kRewardedInterstitial, kSmallBanner, kSmallAdaptiveBanner,
                  kSmallSmartBanner, kMediumBanner, kGeneral, kFormatCount };
    /// What an SDK event on a tiered format's ad object is.
    enum class AdEvent { Loaded, Failed, Opening, Closed, Clicked, FailedToShow, Earned };

    bool Online() const;
    void OnInitialized(const eng::adsdk::InitializationStatus& status);
    /// Serial of the ad object in a format's tier slot (0 when empty).
    uint64_t SlotSerial(Format f, Tier t) const;
    void RegisterControlOperations();
    static const char* TierName(Tier t);
    void Hook(Format f, const std::string& text);  // the log hook, remembered for the inspector
    void Report(Format f, AdmobGAEvents member);   // analytics report, remembered for the inspector
    void Remember(Format f, std::string entry);
    /// An SDK handler that runs `work` on the main thread while this manager lives.
    template <class F> auto OnMain(F work);

    // ---- the tiered formats, from their table (AdFormats.cpp) ----
    static const AdFormat& Desc(Format f);
    static const Format kTieredFormats[7];
    static Tier TierOf(const AdFormat& d);
    static void SetTier(const AdFormat& d, Tier t);
    bool HasObject(const AdFormat& d, Tier t) const;
    bool IsReady(const AdFormat& d);
    bool LoadAllowed(const AdFormat& d);
    void Subscribe(const AdFormat& d, Tier t);
    void RemoveOwn(const AdFormat& d, Tier t); ///< the tier's own entry in its chain event
    void Say(Format f, const char* text, AdmobGAEvents member); ///< hook the text, report the member
    void LoadFormat(const AdFormat& d);
    void MakeView(const AdFormat& d, Tier t);
    void Attach(const AdFormat& d, Tier t);
    template <class Ad> void AttachTo(const AdFormat& d, Tier t, Ad& ad);
    bool ShowFormat(const AdFormat& d, int pos, RewardUserDelegate* reward);
    void ShowBanner(const AdFormat& d, int pos);
    void BannerLoadOrShow(const AdFormat& d);
    void HideFormat(const AdFormat& d);
    void OnAdEvent(const AdFormat& d, Tier t, AdEvent e, const std::string& error);
    void OnLoaded(const AdFormat& d, Tier t);
    void OnFailed(const AdFormat& d, Tier t, const std::string& error);
    void OnOpening(const AdFormat& d, Tier t);
    void OnClosed(const AdFormat& d, Tier t);
    void RenewObject(const AdFormat& d, Tier t, bool destroyOld);

    // the rewarded interstitial (one unit, no tiers)
    void OnRewardedInterstitialFailedToPresent();
    void OnRewardedInterstitialPresented();
    void OnRewardedInterstitialDismissed();

    std::shared_ptr<eng::adsdk::MainThreadExecutor> executor_;
    // Serial of the ad object each slot's handlers were attached to: handlers are
    // attached once per object, so one SDK event runs its handler once.
    uint64_t attached_[kFormatCount][3] = {};
    std::deque<std::string> recent_[kFormatCount];
};
