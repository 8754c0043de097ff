// The ads manager: creation, the memory gate, SDK initialisation, the tier
// flags and the inspection dump.  The formats live in
// AdmobAdsManager_FullScreen.cpp, _Rewarded.cpp and _Banners.cpp.
#include "ads/AdFormat.h"
#include "ads/AdmobAdsManagerDetail.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include <nlohmann/json.hpp>

namespace {
// Last world this thread's ad statics belonged to: a manager created in a new
// world starts them again (tests and the simulator run many worlds per thread).
thread_local uint32_t gStaticsWorld = 0;
// Cap on the entries Remember keeps for each Format. Hook and Report both feed the same queue, so
// a step that logs a text and reports a member uses two of the eight places.
constexpr size_t kRecentEvents = 8;
} // namespace

// The tiered formats in the order the inspection dump lists them.
const AdmobAdsManager::Format AdmobAdsManager::kTieredFormats[] = {
    kInterstitial, kVideo, kRewarded, kSmallBanner, kSmallAdaptiveBanner, kSmallSmartBanner, kMediumBanner};

AdmobAdsManager::AdmobAdsManager() = default;
AdmobAdsManager::~AdmobAdsManager() = default;

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------

void AdmobAdsManager::OnCreate() {
    // This has to run before anything below writes state, because the reset would wipe it. A
    // second manager created in the same world finds the serial unchanged and carries on with the
    // current flags and chain events.
    if (gStaticsWorld != world().serial()) {
        ResetSharedState();
        gStaticsWorld = world().serial();
    }
    Instance = this;
    object().SurviveSceneChanges();
    // Only a stored 1 counts as removed. A missing key reads as 0, so ads stay on.
    removeAds = eng::Prefs::GetInt(PreferenceManager::RemoveAds, 0) == 1;
    // The threshold is 1500 MB although both texts name 1024.
    if (eng::SystemInfo::systemMemorySize() > 1500) {
        eng::Log("GG >> System Memory is greater than 1024, Showing Ads");
        AdTypes = AdType::Ad;
    } else {
        eng::Log("GG >> System Memory is less than or equal to 1024, Not Showing Ads");
        // The comparison is strict, so a device reporting exactly 1500 lands here and one
        // reporting 1501 does not.
        AdTypes = AdType::NoAd;
    }
    // This copies the whole set, so flipping enableTestAds afterwards changes nothing by itself.
    // It must be done before CreateAdsObjects, which reads its unit identifiers from ADMOB_ID.
    ADMOB_ID = enableTestAds ? TestAdmob_ID : AndroidAdmob_ID;
    // OnMain copies this pointer into each handler it builds and calls through it unchecked, so it
    // has to be set before Init makes the first one.
    executor_ = eng::adsdk::MobileAds::ExecutorHandle();
    RegisterForwardingOperations();
    RegisterControlOperations();
}

void AdmobAdsManager::OnStart() {
    try {
        // Only exceptions thrown while starting the SDK reach the catch below. The completion runs
        // later from the executor's queue, outside this try.
        Init();
    } catch (...) {
        // Dropped: a failed start leaves the manager uninitialised.
    }
}

void AdmobAdsManager::OnDestroy() {
    // The ad objects go with the manager; destroying them detaches every
    // handler, and closures already queued find the manager gone.
}

void AdmobAdsManager::RegisterControlOperations() {
    using V = std::function<void()>;
    using I = std::function<void(int)>;
    RegisterOperation("AdmobAdsManager.ShowRewardedVideoBtnEvent", V([this] { ShowRewardedVideoBtnEvent(); }));
    RegisterOperation("AdmobAdsManager.LoadInterstitial", V([this] { LoadInterstitial(); }));
    RegisterOperation("AdmobAdsManager.ShowInterstitial", V([this] { ShowInterstitial(); }));
    RegisterOperation("AdmobAdsManager.LoadVideo", V([this] { LoadVideo(); }));
    RegisterOperation("AdmobAdsManager.ShowVideo", V([this] { ShowVideo(); }));
    RegisterOperation("AdmobAdsManager.LoadRewardedVideo", V([this] { LoadRewardedVideo(); }));
    RegisterOperation("AdmobAdsManager.LoadRewardedInterstitial", V([this] { LoadRewardedInterstitial(); }));
    // A call by name brings no delegate of its own, so the manager passes one that ends in its own
    // EventGiveReward.
    RegisterOperation("AdmobAdsManager.ShowRewardedInterstitialAd",
                      V([this] { ShowRewardedInterstitialAd(RewardUserDelegate(this, [this] { EventGiveReward(); })); }));
    RegisterOperation("AdmobAdsManager.LoadSmallBanner", V([this] { LoadSmallBanner(); }));
    RegisterOperation("AdmobAdsManager.LoadSmallAdaptiveBanner", V([this] { LoadSmallAdaptiveBanner(); }));
    RegisterOperation("AdmobAdsManager.LoadSmallSmartBanner", V([this] { LoadSmallSmartBanner(); }));
    RegisterOperation("AdmobAdsManager.LoadMediumBanner", V([this] { LoadMediumBanner(); }));
    RegisterOperation("AdmobAdsManager.ShowSmallBanner", I([this](int p) { ShowSmallBanner(p); }));
    RegisterOperation("AdmobAdsManager.ShowSmallAdaptiveBanner", I([this](int p) { ShowSmallAdaptiveBanner(p); }));
    RegisterOperation("AdmobAdsManager.ShowSmallSmartBanner", I([this](int p) { ShowSmallSmartBanner(p); }));
    RegisterOperation("AdmobAdsManager.ShowMediumBanner", I([this](int p) { ShowMediumBanner(p); }));
    RegisterOperation("AdmobAdsManager.HideSmallBannerEvent", V([this] { HideSmallBannerEvent(); }));
    RegisterOperation("AdmobAdsManager.HideSmallAdaptiveBannerEvent", V([this] { HideSmallAdaptiveBannerEvent(); }));
    RegisterOperation("AdmobAdsManager.HideSmallSmartBannerEvent", V([this] { HideSmallSmartBannerEvent(); }));
    RegisterOperation("AdmobAdsManager.HideMediumBannerEvent", V([this] { HideMediumBannerEvent(); }));
}

// Same start as OnStart, except that a failure leaves a text in the log. It goes straight to
// Logging::Log, not through Hook, so the inspector's event list does not show it.
void AdmobAdsManager::initAdmob() {
    try {
        Init();
    } catch (...) {
        Logging::Log("E_Admob_Initialization");
    }
}

void AdmobAdsManager::Init() {
    // Reported before the SDK call, so the attempt is on record even if Initialize throws.
    Report(kGeneral, E::Initializing);
    // The completion is raised on the SDK's thread; it changes state the main
    // thread reads, so it is moved to the main thread like every ad event.
    eng::adsdk::MobileAds::Initialize(
        OnMain([this](const eng::adsdk::InitializationStatus& status) { OnInitialized(status); }));
}

void AdmobAdsManager::OnInitialized(const eng::adsdk::InitializationStatus& status) {
    Hook(kGeneral, "GG >> Admob:Initialized");
    Report(kGeneral, E::Initialized);
    for (const auto& [className, adapter] : status.getAdapterStatusMap()) {
        // Readiness is judged per adapter: two unready adapters give two AdaptersNotInitialized
        // reports, and a ready one still goes on to the consent step.
        if (adapter.initializationState == eng::adsdk::AdapterStatus::State::NotReady) {
            Hook(kGeneral, "GG >> Adapter: " + adapter.description + " not ready.Name=" + className);
            Report(kGeneral, E::AdaptersNotInitialized);
        } else {
            Hook(kGeneral, "GG >> Adapter: " + className + " is initialized.");
            MediationAdapterConsent(className);
        }
    }
}

void AdmobAdsManager::MediationAdapterConsent(const std::string& AdapterClassname) {
    // A case-sensitive substring test on the adapter's class name. Other mediation adapters stop
    // here, so their being ready neither sets isAdmobInitialized nor starts a load.
    if (AdapterClassname.find("MobileAds") == std::string::npos) return;
    eng::Log("GG >> Admob consent is send");
    isAdmobInitialized = true;
    // Objects come before the load, since a load attaches its handlers to the object already in
    // the tier's slot.
    CreateAdsObjects();
    LoadInterstitial();
}

// Fills all three tiers of the interstitial, rewarded and video formats. Assigning to a slot
// destroys the object it held, along with its handlers and any ad it had loaded, so a repeat call
// starts these formats afresh. Banner views and the rewarded interstitial are not made here.
void AdmobAdsManager::CreateAdsObjects() {
    using eng::adsdk::InterstitialAd;
    using eng::adsdk::RewardedAd;
    interstitial = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_HIGH_ECPM);
    interstitial2 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_MEDIUM_ECPM);
    interstitial3 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_LOW_ECPM);
    rewardBasedVideoHighEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_High_ECPM);
    rewardBasedVideoMediumEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_Medium_ECPM);
    rewardBasedVideoLowEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_Low_ECPM);
    // The video units need objects before their first load attaches handlers.
    videoAd = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_HIGH_ECPM);
    videoAd2 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_MEDIUM_ECPM);
    videoAd3 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_LOW_ECPM);
}

// Does nothing until the consent step has set isAdmobInitialized. After that it rebuilds the
// objects but requests only an interstitial; video and rewarded ads wait for their own load calls.
void AdmobAdsManager::LoadAllAds() {
    if (!isAdmobInitialized) return;
    CreateAdsObjects();
    LoadInterstitial();
}

bool AdmobAdsManager::Online() const { return eng::SystemInfo::internetReachable(); }

// ---------------------------------------------------------------------------
// Hooks and the inspector's memory
// ---------------------------------------------------------------------------

void AdmobAdsManager::Hook(Format f, const std::string& text) {
    Logging::Log(text);
    Remember(f, text);
}

void AdmobAdsManager::Report(Format f, AdmobGAEvents member) {
    // The member's name is stored next to the hook texts, so a format's list shows texts and
    // reports in the order they happened.
    AdmobGA_Helper::GA_Log(member);
    Remember(f, std::string(MemberName(member)));
}

void AdmobAdsManager::Remember(Format f, std::string entry) {
    auto& q = recent_[f];
    // Trimming before the push keeps the queue at eight or fewer: with eight stored, the ninth
    // entry pushes out the first.
    if (q.size() >= kRecentEvents) q.pop_front();
    q.push_back(std::move(entry));
}

const char* AdmobAdsManager::TierName(Tier t) {
    return t == Tier::High ? "high" : t == Tier::Medium ? "medium" : "low";
}

// Being static, it reaches only the thread's shared values. Members of a manager, such as
// isAdmobInitialized, the adaptive and smart banners' loaded flags and the event queues, are
// untouched.
void AdmobAdsManager::ResetSharedState() {
    MediationHandler::ResetStatuses();
    Constantss::Reset();
    AdsConstants::Reset();
    DOD_AdIDs::Reset();
    IsInitilized = false;
    NotifyReward = {};
    isSmallBannerLoaded = false;
    isMediumBannerLoaded = false;
    for (Format f : kTieredFormats) {
        const AdFormat& d = Desc(f);
        // Goes through the format table, so a tiered format missing from kTieredFormats would keep
        // its old tier and chain entries.
        SetTier(d, Tier::High);
        // Chain entries are loads of an earlier manager; left in place, a failed request in the
        // new run would still call them.
        d.toMedium->Clear();
        d.toLow->Clear();
    }
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

std::string AdmobAdsManager::DumpJson() {
    using json = nlohmann::ordered_json; // keys in the order written
    // Copies the queue oldest first, so the last element is the latest event.
    auto events = [this](Format f) {
        json a = json::array();
        for (auto& e : recent_[f]) a.push_back(e);
        return a;
    };
    auto entry = [&](Format f, const char* tier, AdLoadingStatus status, bool loaded) {
        return json{{"tier", tier}, {"status", ToString(status)}, {"loaded", loaded}, {"events", events(f)}};
    };
    json formats = json::object();
    for (Format f : kTieredFormats) {
        const AdFormat& d = Desc(f);
        formats[d.dumpName] = entry(f, TierName(TierOf(d)), *d.status, IsReady(d));
        // The rewarded interstitial has no tiers and is not in kTieredFormats, so it is added by
        // hand right after the rewarded entry, with "single" in place of a tier name.
        if (f == kRewarded)
            formats["rewardedInterstitial"] =
                entry(kRewardedInterstitial, "single", riAdStatus, IsRewardedInterstitialAdReady());
    }
    json j;
    j["initialized"] = isAdmobInitialized;
    j["adTypes"] = AdTypes == AdType::Ad ? "Ad" : "NoAd";
    j["removeAds"] = removeAds;
    j["online"] = Online();
    j["isAdPlaying"] = Constantss::isAdPlaying;
    j["formats"] = formats;
    j["manager"] = events(kGeneral);
    // Without an indent argument dump() writes a single line, which the session output relies on.
    // It throws on text that is not valid UTF-8, and the remembered events are part of that text.
    return j.dump();
}
