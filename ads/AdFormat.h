#pragma once
// What the ads manager knows of one ad format: one row per eCPM tier with every
// text the format passes to the log hook and every analytics member it reports,
// and the format's tier flags, chain events, status and the ways it departs from
// the common path.  The rows are filled in AdFormats.cpp; the manager's Load,
// Attach, Show and Hide paths and its handlers read nothing else.
#include "ads/AdmobAdsManager.h"
#include "engine/adsdk/AdSdk.h"
#include <memory>
#include <string>

/// One tier of one format.  A null text is not passed to the hook; kNoReport is not reported.
struct AdTier {
    template <class Ad>
    using Slot = std::unique_ptr<Ad> AdmobAdsManager::*;
    static constexpr AdmobGAEvents kNoReport = static_cast<AdmobGAEvents>(-1);

    std::string AdmobId::*unit = nullptr; ///< the tier's ad-unit identifier in the set in use
    Slot<eng::adsdk::InterstitialAd> interstitial = nullptr; ///< the ad object (one of the three kinds)
    Slot<eng::adsdk::RewardedAd> rewarded = nullptr;
    Slot<eng::adsdk::BannerView> banner = nullptr;

    const char* loadRequest = nullptr; AdmobGAEvents loadMember = kNoReport;
    const char* afterLoadRequest = nullptr; ///< a second text after the request's report
    const char* showCall = nullptr; AdmobGAEvents showMember = kNoReport;
    const char* willDisplay = nullptr; AdmobGAEvents willMember = kNoReport;
    const char* notLoaded = nullptr; ///< a banner show with no view: this text, then a load
    const char* loaded = nullptr; AdmobGAEvents loadedMember = kNoReport;
    const char* noInventory = nullptr; AdmobGAEvents noInventoryMember = kNoReport; ///< text + the SDK's error
    const char* displayed = nullptr; AdmobGAEvents displayedMember = kNoReport;
    const char* closed = nullptr; AdmobGAEvents closedMember = kNoReport;
    const char* clicked = nullptr; AdmobGAEvents clickedMember = kNoReport; ///< a banner's paid event
    const char* earned = nullptr; AdmobGAEvents earnedMember = kNoReport;   ///< a rewarded ad's reward
    const char* failedToShow = nullptr;                                      ///< a rewarded ad's failed show
    bool earnedLeavesChainFirst = false; ///< the reward leaves the chain event before it is paid
    const char* closedNotice = nullptr; ///< debug line before the closed handler's tier check
    const char* paidNotice = nullptr;   ///< debug line before the paid handler's tier check
};

/// One tiered format.
struct AdFormat {
    enum class Kind { FullScreen, Rewarded, Banner };
    /// The order of a load's three steps after the request's text.
    enum class LoadOrder { SubscribeThenReport, ReportThenSubscribe, SubscribeFirst };
    /// Tiers as bits (1 high, 2 medium, 4 low), for the handlers that check the tier.
    static constexpr unsigned kHigh = 1, kMedium = 2, kLow = 4, kAll = 7;

    AdmobAdsManager::Format format;
    const char* dumpName;   ///< its key in the inspection dump
    Kind kind;
    bool *high, *medium, *low;                 ///< the one-hot tier flags
    eng::Event<> *toMedium, *toLow;            ///< chain events a failed request walks down
    void (AdmobAdsManager::*load)();           ///< the load the chain events run
    AdLoadingStatus* status;
    bool& (*loadedFlag)(AdmobAdsManager&) = nullptr; ///< a banner's loaded flag

    // The load.
    bool loadNeedsInit = true, loadNeedsAdsAllowed = true, loadNeedsRemoteConfig = false;
    LoadOrder loadOrder = LoadOrder::SubscribeThenReport;
    bool subscribeMovesOwn = false;   ///< subscribing to one chain event leaves the other
    bool destroysOldView = false;     ///< the old view is destroyed before the new one is made
    bool requestsAtLoad = false;      ///< a banner requests its ad at load, not at show
    eng::adsdk::AdSize (*viewSize)(AdmobAdsManager::Tier) = nullptr;
    eng::adsdk::AdPosition viewPosition = eng::adsdk::AdPosition::Top;

    // The show.
    bool showNeedsInit = true, showNeedsAdsAllowed = true;
    const char* offlineShowCall = nullptr; ///< offline: this debug line and the offline report instead
    const char* errorPrefix = nullptr;     ///< a banner show's exception goes to the hook after this

    // The hide (banners).
    const char* hideText = nullptr;
    bool hidesEveryTier = true;            ///< or only the current tier's view

    // The handlers.
    bool checkTierFirst = false;     ///< every handler runs only while its tier is current
    unsigned loadedChecks = 0, failedChecks = 0, openingChecks = 0, closedChecks = 0; ///< tiers whose handler checks
    bool openingStatusFirst = false; ///< opening sets the status and isAdPlaying before its tier check
    bool openingReportsFirst = false; ///< opening reports before its text
    bool closedReportsFirst = false; ///< closing reports, then state; the text comes last, after the check
    bool renewAttaches = false;      ///< the object made on closing gets its handlers at once
    bool loadedMarksInitialised = false; ///< a load sets IsInitilized unless ads were removed
    AdmobAdsManager::Tier afterLowFailure = AdmobAdsManager::Tier::High; ///< Low: the tier stays at low
    bool recreatesAfterLowFailure = false; ///< a failure at low replaces the low object
    AdLoadingStatus failureStatus = AdLoadingStatus::NoInventory;
    bool loadedSetsTier = true;
    bool closedResetsTier = true;
    bool hidesWhenLoaded = false;    ///< a loaded view stays hidden until a show

    const AdTier& row(AdmobAdsManager::Tier t) const { return tiers[int(t)]; }
    AdTier tiers[3];
};
