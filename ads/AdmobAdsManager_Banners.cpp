// The four banner kinds: small (320x50), small adaptive (anchored adaptive,
// width 480), small smart (full width) and medium (300x250).  A load creates
// the current tier's view; a show requests an ad for it unless one is loaded,
// shows it and moves it.  Only the smart banner requests its ad at load.
#include "ads/AdmobAdsManagerDetail.h"
#include <stdexcept>

using eng::adsdk::AdPosition;
using eng::adsdk::AdSize;
using eng::adsdk::BannerView;

namespace {
// Handed to the SDK's adaptive size computation.
constexpr int kAdaptiveBannerWidth = 480;

// Accepts 0 to 6 and throws for the rest, so 6 converts while 7 and -1 do not. Without the test,
// the cast would hand the SDK a position the enum may not have. The show methods convert inside
// their try blocks, so a bad number ends as a Hook message and not as an exception in their
// caller.
AdPosition ToPosition(int pos) {
    if (pos < 0 || pos > 6) throw std::out_of_range("no banner position " + std::to_string(pos));
    return static_cast<AdPosition>(pos);
}
} // namespace

// Returns the owning pointer member itself, by reference, so callers can test it for null, use the
// view or store a new one. The tier's number is the index: High is 0, Medium 1 and Low 2, the
// order that the text and event tables in the methods below also use. Reordering one of them alone
// would pair a tier with another tier's view or report.
std::unique_ptr<BannerView>& AdmobAdsManager::BannerSlot(Format f, Tier t) {
    const int i = int(t);
    switch (f) {
    case kSmallBanner: {
        // The array is local but holds addresses of members, so the returned reference outlives
        // it.
        std::unique_ptr<BannerView>* s[] = {&SmallBanner_High_ECPM, &SmallBanner_Medium_ECPM, &SmallBanner_Low_ECPM};
        return *s[i];
    }
    case kSmallAdaptiveBanner: {
        std::unique_ptr<BannerView>* s[] = {&SmallAdaptiveBannerhighEcpm, &SmallAdaptiveBannerMediumEcpm,
                                            &SmallAdaptiveBannerLowEcpm};
        return *s[i];
    }
    case kSmallSmartBanner: {
        std::unique_ptr<BannerView>* s[] = {&SmallSmartBannerHighEcpm, &SmallSmartBannermediumEcpm,
                                            &SmallSmartBannerLowEcpm};
        return *s[i];
    }
    // The medium banner lands here, and so would a Format without a case above. A new banner kind
    // needs its own case, or it would share the medium banner's views.
    default: {
        std::unique_ptr<BannerView>* s[] = {&MediumBannerHighEcpm, &MediumBannerMediumEcpm, &MediumBannerLowEcpm};
        return *s[i];
    }
    }
}

// The loaded handler sets this flag and the failed handler clears it. It tells whether an ad has
// arrived, not whether the banner is on screen: hiding does not touch it. The load methods check
// it so that a view with an arrived ad is not replaced.
bool AdmobAdsManager::IsSmallBannerReady() { return isSmallBannerLoaded; }
bool AdmobAdsManager::IsSmallAdaptiveBannerReady() { return isSmallAdaptiveBannerLoaded; }
bool AdmobAdsManager::IsSmallSmartBannerReady() { return isSmallSmartBannerLoaded; }
bool AdmobAdsManager::IsMediumBannerReady() { return isMediumBannerLoaded; }

// Undoes the Add that the load at tier t made on the event of the next lower tier: a High load
// subscribed to the medium event, a Medium load to the low event. A Low load subscribed to
// nothing, hence the early return. Handlers call this once the tier has delivered, so that the
// fallback does not keep a subscriber it no longer needs.
void AdmobAdsManager::RemoveOwnBannerSubscription(Format f, Tier t) {
    if (t == Tier::Low) return;
    const bool high = t == Tier::High;
    switch (f) {
    case kSmallBanner:
        (high ? SmallBannerMediumECPM : SmallBannerLowEcpm).Remove(this, &AdmobAdsManager::LoadSmallBanner);
        break;
    case kSmallAdaptiveBanner:
        (high ? SmallAdaptivebannerMediumEcpm : SmallAdaptivebannerLowEcpm)
            .Remove(this, &AdmobAdsManager::LoadSmallAdaptiveBanner);
        break;
    case kSmallSmartBanner:
        (high ? SmallsmartBannermediumEcpm : SmallsmartBannerLowEcpm)
            .Remove(this, &AdmobAdsManager::LoadSmallSmartBanner);
        break;
    default:
        (high ? MediumbannerMediumEcpm : MediumbannerLowEcpm).Remove(this, &AdmobAdsManager::LoadMediumBanner);
        break;
    }
}

// ---------------------------------------------------------------------------
// Loads
// ---------------------------------------------------------------------------

void AdmobAdsManager::LoadSmallBanner() {
    // Builds the view for the current tier but requests no ad. The gate returns before anything is
    // logged, reported or subscribed, so a refused call leaves no trace. It is also the callback
    // of the fallback events, so a fallback passes through these same conditions.
    if (!isAdmobInitialized || !PreferenceManager::GetAdsStatus() || IsSmallBannerReady() ||
        smallBannerStatus == S::Loading || AdTypes != AdType::Ad || !Online())
        return;
    static const char* kText[] = {"GG >> Admob:smallBanner:LoadRequest_H_Ecpm",
                                  "GG >> Admob:smallBanner:LoadRequest_M_Ecpm",
                                  "GG >> Admob:smallBanner:LoadRequest_L_Ecpm"};
    static const E kMember[] = {E::LoadSmallBanner_H_Ecpm, E::LoadSmallBanner_M_Ecpm, E::LoadSmallBanner_L_Ecpm};
    const Tier t = SmallBannerTier();
    Hook(kSmallBanner, kText[int(t)]);
    Report(kSmallBanner, kMember[int(t)]); // the small banner reports before it subscribes
    // Subscribes this same method to the event of the next lower tier. If High fails,
    // OnSmallBannerFailed moves the tier to Medium and raises SmallBannerMediumECPM, which
    // re-enters here with t at Medium and subscribes to the low event. Low has no tier below it
    // and adds nothing.
    if (t == Tier::High) SmallBannerMediumECPM.Add(this, &AdmobAdsManager::LoadSmallBanner);
    if (t == Tier::Medium) SmallBannerLowEcpm.Add(this, &AdmobAdsManager::LoadSmallBanner);
    const std::string& unit = t == Tier::High ? ADMOB_ID.ADMOB_BANNER_AD_ID_HIGH__ECPM
                              : t == Tier::Medium ? ADMOB_ID.ADMOB_BANNER_AD_ID_MEDIUM__ECPM
                                                  : ADMOB_ID.ADMOB_BANNER_AD_ID_LOW__ECPM;
    // Top is just the starting place; ShowSmallBanner moves the view afterwards. Storing the new
    // view releases the one that was in the slot, and events still queued for that one then fail
    // the serial check in AttachBannerHandlers.
    BannerSlot(kSmallBanner, t) = std::make_unique<BannerView>(unit, AdSize::Banner(), AdPosition::Top);
    // Has to follow the assignment, because it reads the view and its serial from the slot. The
    // handlers are then in place before SmallBannerLoadOrShow makes the first request.
    AttachBannerHandlers(kSmallBanner, t);
}

void AdmobAdsManager::LoadSmallAdaptiveBanner() {
    // Follows the same course as LoadSmallBanner, but the gate does not ask for
    // isAdmobInitialized, and the size is computed for the tier. The ad itself is requested later,
    // by AdptiveBannerLoadOrShow.
    if (!PreferenceManager::GetAdsStatus() || IsSmallAdaptiveBannerReady() ||
        smallAdaptiveBannerStatus == S::Loading || AdTypes != AdType::Ad || !Online())
        return;
    static const char* kText[] = {"GG >> Admob:smallAdaptiveBanner:LoadRequest_H_Ecpm",
                                  "GG >> Admob:smallAdaptiveBanner:LoadRequest_M_Ecpm",
                                  "GG >> Admob:smallAdaptiveBanner:LoadRequest_L_Ecpm"};
    static const E kMember[] = {E::LoadSmallAdaptiveBanner_H_Ecpm, E::LoadSmallAdaptiveBanner_M_Ecpm,
                                E::LoadSmallAdaptiveBanner_L_Ecpm};
    const Tier t = AdaptiveTier();
    Hook(kSmallAdaptiveBanner, kText[int(t)]);
    if (t == Tier::High) SmallAdaptivebannerMediumEcpm.Add(this, &AdmobAdsManager::LoadSmallAdaptiveBanner);
    if (t == Tier::Medium) SmallAdaptivebannerLowEcpm.Add(this, &AdmobAdsManager::LoadSmallAdaptiveBanner);
    Report(kSmallAdaptiveBanner, kMember[int(t)]);
    auto& view = BannerSlot(kSmallAdaptiveBanner, t);
    // The reference stays bound to the slot, so the slot still holds the destroyed view until the
    // assignment below. Code added between the two must not use it.
    if (view) view->Destroy();
    // The high tier follows the current orientation; the lower tiers are always landscape.
    const AdSize size =
        t == Tier::High ? AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(kAdaptiveBannerWidth)
                        : AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(kAdaptiveBannerWidth);
    const std::string& unit = t == Tier::High ? ADMOB_ID.ADMOB_BANNER_AD_ID_HIGH__ECPM
                              : t == Tier::Medium ? ADMOB_ID.ADMOB_BANNER_AD_ID_MEDIUM__ECPM
                                                  : ADMOB_ID.ADMOB_BANNER_AD_ID_LOW__ECPM;
    view = std::make_unique<BannerView>(unit, size, AdPosition::Top);
    AttachBannerHandlers(kSmallAdaptiveBanner, t);
}

void AdmobAdsManager::LoadSmallSmartBanner() {
    // Differs from the other three loads in its last step, which requests the ad at once. A
    // fallback that re-enters here therefore starts the next tier's request without waiting for a
    // show call.
    if (!PreferenceManager::GetAdsStatus() || IsSmallSmartBannerReady() || smallSmartBannerStatus == S::Loading ||
        AdTypes != AdType::Ad || !Online())
        return;
    static const char* kText[] = {"GG >> Admob:smallSmartBanner:LoadRequest",
                                  "GG >> Admob:smallSmartBanner:LoadRequest_M_Ecpm",
                                  "GG >> Admob:smallSmartBanner:LoadRequest_L_Ecpm"};
    static const E kMember[] = {E::LoadSmallSmartBanner_H_Ecpm, E::LoadSmallSmartBanner_M_Ecpm,
                                E::LoadSmallSmartBanner_L_Ecpm};
    const Tier t = SmartTier();
    Hook(kSmallSmartBanner, kText[int(t)]);
    if (t == Tier::High) SmallsmartBannermediumEcpm.Add(this, &AdmobAdsManager::LoadSmallSmartBanner);
    if (t == Tier::Medium) SmallsmartBannerLowEcpm.Add(this, &AdmobAdsManager::LoadSmallSmartBanner);
    Report(kSmallSmartBanner, kMember[int(t)]);
    auto& view = BannerSlot(kSmallSmartBanner, t);
    if (view) view->Destroy();
    const std::string& unit = t == Tier::High ? ADMOB_ID.ADMOB_BANNER_AD_ID_HIGH__ECPM
                              : t == Tier::Medium ? ADMOB_ID.ADMOB_BANNER_AD_ID_MEDIUM__ECPM
                                                  : ADMOB_ID.ADMOB_BANNER_AD_ID_LOW__ECPM;
    view = std::make_unique<BannerView>(unit, AdSize::SmartBanner(), AdPosition::Top);
    AttachBannerHandlers(kSmallSmartBanner, t);
    // Comes after AttachBannerHandlers so that the result of the request finds its handlers
    // attached. OnSmartLoaded then hides the view until it is asked for.
    view->LoadAd(AdRequest{});
}

void AdmobAdsManager::LoadMediumBanner() {
    // Takes the same gate and fallback subscriptions as LoadSmallBanner, with the medium banner's
    // own flags, events and ad units.
    if (!isAdmobInitialized || !PreferenceManager::GetAdsStatus() || IsMediumBannerReady() ||
        mediumBannerStatus == S::Loading || AdTypes != AdType::Ad || !Online())
        return;
    static const char* kText[] = {"GG >> Admob:mediumBanner:LoadRequest_H_Ecpm",
                                  "GG >> Admob:mediumBanner:LoadRequest_M_Ecpm",
                                  "GG >> Admob:mediumBanner:LoadRequest_L_Ecpm"};
    static const E kMember[] = {E::LoadMediumBanner_H_Ecpm, E::LoadMediumBanner_M_Ecpm, E::LoadMediumBanner_L_Ecpm};
    const Tier t = MediumBannerTier();
    Hook(kMediumBanner, kText[int(t)]);
    if (t == Tier::High) MediumbannerMediumEcpm.Add(this, &AdmobAdsManager::LoadMediumBanner);
    if (t == Tier::Medium) MediumbannerLowEcpm.Add(this, &AdmobAdsManager::LoadMediumBanner);
    Report(kMediumBanner, kMember[int(t)]);
    const std::string& unit = t == Tier::High ? ADMOB_ID.ADMOB_MEDIUMBANNER_AD_ID_HIGH__ECPM
                              : t == Tier::Medium ? ADMOB_ID.ADMOB_MEDIUMBANNER_AD_ID_MEDIUM__ECPM
                                                  : ADMOB_ID.ADMOB_MEDIUMBANNER_AD_ID_LOW__ECPM;
    // Starts at the bottom left, unlike the other three kinds, which start at the top.
    // ShowMediumBanner replaces this with the caller's position.
    BannerSlot(kMediumBanner, t) =
        std::make_unique<BannerView>(unit, AdSize::MediumRectangle(), AdPosition::BottomLeft);
    AttachBannerHandlers(kMediumBanner, t);
}

// ---------------------------------------------------------------------------
// Load-or-show and show
// ---------------------------------------------------------------------------

void AdmobAdsManager::SmallBannerLoadOrShow() {
    // Works on the current tier's slot and does nothing when no load has filled it. A status other
    // than Loaded, such as NoInventory after a failure, causes a new request on the existing view;
    // once OnSmallBannerLoaded has set Loaded, later calls just show it. Show does not wait for
    // the request to finish.
    auto& view = BannerSlot(kSmallBanner, SmallBannerTier());
    if (!view) return;
    if (smallBannerStatus != S::Loaded) view->LoadAd(AdRequest{});
    view->Show();
}

void AdmobAdsManager::AdptiveBannerLoadOrShow() {
    // Uses the adaptive tier and status in the same way: after a Low failure the Low view is still
    // in its slot with status NoInventory, so the next show call requests an ad from that same
    // view.
    auto& view = BannerSlot(kSmallAdaptiveBanner, AdaptiveTier());
    if (!view) return;
    if (smallAdaptiveBannerStatus != S::Loaded) view->LoadAd(AdRequest{});
    view->Show();
}

void AdmobAdsManager::MediumBannerLoadOrShow() {
    // A medium banner failure leaves the status at NotLoaded, which also differs from Loaded and
    // so leads to a new request here.
    auto& view = BannerSlot(kMediumBanner, MediumBannerTier());
    if (!view) return;
    if (mediumBannerStatus != S::Loaded) view->LoadAd(AdRequest{});
    view->Show();
}

void AdmobAdsManager::ShowSmallBanner(int pos) {
    try {
        // Being offline does not stop a show, unlike a load, because the view may already hold an
        // ad.
        if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
        static const char* kCall[] = {"GG >> Admob:smallBanner:ShowCall_H_Ecpm",
                                      "GG >> Admob:smallBanner:ShowCall_M_Ecpm",
                                      "GG >> Admob:smallBanner:ShowCall_L_Ecpm"};
        static const E kMember[] = {E::ShowSmallBanner_H_Ecpm, E::ShowSmallBanner_M_Ecpm, E::ShowSmallBanner_L_Ecpm};
        static const char* kWill[] = {"GG >> Admob:smallBanner:WillDisplay",
                                      "GG >> Admob:smallBanner:WillDisplay_M_Ecpm",
                                      "GG >> Admob:smallBanner:WillDisplay_L_Ecpm"};
        const Tier t = SmallBannerTier();
        Hook(kSmallBanner, kCall[int(t)]);
        // The show call is reported before the slot is checked, so calls that find no view are
        // counted too.
        Report(kSmallBanner, kMember[int(t)]);
        if (auto& view = BannerSlot(kSmallBanner, t)) {
            Hook(kSmallBanner, kWill[int(t)]);
            // Reads the tier again and reaches the same slot as view. The tier cannot change in
            // between through the ad handlers, since OnMain queues them and they run later in the
            // frame.
            SmallBannerLoadOrShow();
            // The position is converted after the show, so a number outside 0 to 6 is logged below
            // while the view has already been shown where it was.
            view->SetPosition(ToPosition(pos));
        }
    } catch (const std::exception& e) {
        Hook(kSmallBanner, std::string("Small Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowSmallAdaptiveBanner(int pos) {
    try {
        if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
        static const char* kCall[] = {"GG >> Admob:smallAdaptiveBanner:ShowCall_H_Ecpm",
                                      "GG >> Admob:smallAdaptiveBanner:ShowCall_M_Ecpm",
                                      "GG >> Admob:smallAdaptiveBanner:ShowCall_L_Ecpm"};
        static const E kMember[] = {E::ShowSmallAdaptiveBanner_H_Ecpm, E::ShowSmallAdaptiveBanner_M_Ecpm,
                                    E::ShowSmallAdaptiveBanner_L_Ecpm};
        static const char* kWill[] = {"GG >> Admob:smallAdaptiveBanner:WillDisplay_H_Ecpm",
                                      "GG >> Admob:smallAdaptiveBanner:WillDisplay_M_Ecpm",
                                      "GG >> Admob:smallAdaptiveBanner:WillDisplay_L_Ecpm"};
        const Tier t = AdaptiveTier();
        Hook(kSmallAdaptiveBanner, kCall[int(t)]);
        Report(kSmallAdaptiveBanner, kMember[int(t)]);
        // When the slot is empty, just the Low tier reacts by loading. At High or Medium the call
        // ends after its report, and a separate load call has to fill the slot.
        if (auto& view = BannerSlot(kSmallAdaptiveBanner, t)) {
            Hook(kSmallAdaptiveBanner, kWill[int(t)]);
            AdptiveBannerLoadOrShow();
            view->SetPosition(ToPosition(pos));
        } else if (t == Tier::Low) {
            Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:AdNotLoaded_L_Ecpm");
            // Creates the Low view and stops there; nothing is displayed by this call. The next
            // show call finds the view, requests its ad and shows it.
            LoadSmallAdaptiveBanner();
        }
    } catch (const std::exception& e) {
        Hook(kSmallAdaptiveBanner, std::string("Small Adaptive Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowSmallSmartBanner(int pos) {
    try {
        if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
        static const char* kCall[] = {"GG >> Admob:smallSmartBanner:ShowCall_H_Ecpm",
                                      "GG >> Admob:smallSmartBanner:ShowCall_M_Ecpm",
                                      "GG >> Admob:smallSmartBanner:ShowCall_L_Ecpm"};
        static const E kMember[] = {E::ShowSmallSmartBanner_H_Ecpm, E::ShowSmallSmartBanner_M_Ecpm,
                                    E::ShowSmallSmartBanner_L_Ecpm};
        static const char* kWill[] = {"GG >> Admob:smallSmartBanner:WillDisplay_H_Ecpm",
                                      "GG >> Admob:smallSmartBanner:WillDisplay_M_Ecpm",
                                      "GG >> Admob:smallSmartBanner:WillDisplay_L_Ecpm"};
        const Tier t = SmartTier();
        Hook(kSmallSmartBanner, kCall[int(t)]);
        Report(kSmallSmartBanner, kMember[int(t)]);
        // There is no status test here because LoadSmallSmartBanner has already made the request
        // for a view found in the slot.
        if (auto& view = BannerSlot(kSmallSmartBanner, t)) {
            Hook(kSmallSmartBanner, kWill[int(t)]);
            view->Show(); // its ad was requested at load
            view->SetPosition(ToPosition(pos));
        } else if (t == Tier::Low) {
            Hook(kSmallSmartBanner, "GG >> Admob:smallSmartBanner:AdNotLoaded");
            // This load also requests the ad, but OnSmartLoaded hides the result, so displaying it
            // takes another show call.
            LoadSmallSmartBanner();
        }
    } catch (const std::exception& e) {
        Hook(kSmallSmartBanner, std::string("Small Smart Banner Error: ") + e.what());
    }
}

void AdmobAdsManager::ShowMediumBanner(int pos) {
    try {
        if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
        static const char* kCall[] = {"GG >> Admob:mediumBanner:ShowCall_H_Ecpm",
                                      "GG >> Admob:mediumBanner:ShowCall_M_Ecpm",
                                      "GG >> Admob:mediumBanner:ShowCall_L_Ecpm"};
        static const E kMember[] = {E::ShowMediumBanner_H_Ecpm, E::ShowMediumBanner_M_Ecpm,
                                    E::ShowMediumBanner_L_Ecpm};
        static const char* kWill[] = {"GG >> Admob:mediumBanner:WillDisplay_H_Ecpm",
                                      "GG >> Admob:mediumBanner:WillDisplay_M_Ecpm",
                                      "GG >> Admob:mediumBanner:WillDisplay_L_Ecpm"};
        const Tier t = MediumBannerTier();
        Hook(kMediumBanner, kCall[int(t)]);
        Report(kMediumBanner, kMember[int(t)]);
        // An empty slot is left alone at all three tiers, as in ShowSmallBanner; the banner has to
        // be loaded separately.
        if (auto& view = BannerSlot(kMediumBanner, t)) {
            Hook(kMediumBanner, kWill[int(t)]);
            MediumBannerLoadOrShow();
            view->SetPosition(ToPosition(pos));
        }
    } catch (const std::exception& e) {
        Hook(kMediumBanner, std::string("Medium Banner Error: ") + e.what());
    }
}

// ---------------------------------------------------------------------------
// Hides (no gate)
// ---------------------------------------------------------------------------

void AdmobAdsManager::HideSmallBannerEvent() {
    // Goes through all three slots and not just the current tier, because a view can outlive its
    // turn. If a Medium view is closed, OnSmallBannerClosed puts the tier back to High, yet the
    // Medium view remains in its slot. One line is logged per existing view, so none when nothing
    // was loaded.
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& view = BannerSlot(kSmallBanner, t)) {
            Hook(kSmallBanner, "GG >> Admob:smallBanner:Hide");
            view->Hide();
        }
}

void AdmobAdsManager::HideSmallAdaptiveBannerEvent() {
    // Covers all tiers as well: after High fails and the tier moves to Medium, the High view that
    // was shown while its request ran is still in its slot.
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& view = BannerSlot(kSmallAdaptiveBanner, t)) {
            Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:Hide");
            view->Hide();
        }
}

void AdmobAdsManager::HideSmallSmartBannerEvent() {
    Hook(kSmallSmartBanner, "GG >> Admob:smallSmartBanner:Hide");
    // Touches the current tier's view alone, and the line above is logged even when the slot is
    // empty.
    if (auto& view = BannerSlot(kSmallSmartBanner, SmartTier())) view->Hide();
}

void AdmobAdsManager::HideMediumBannerEvent() {
    // Needed for the same reason as in HideSmallBannerEvent, since the medium banner's tier also
    // returns to High on closing and after a Low failure.
    for (Tier t : {Tier::High, Tier::Medium, Tier::Low})
        if (auto& view = BannerSlot(kMediumBanner, t)) {
            Hook(kMediumBanner, "GG >> Admob:mediumBanner:Hide");
            view->Hide();
        }
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

void AdmobAdsManager::AttachBannerHandlers(Format f, Tier t) {
    auto& view = BannerSlot(f, t);
    // Keeps a view from being wired twice, which would run its handlers twice per event. The
    // serial identifies the view: a second call for the same view matches the stored number and
    // returns, while a new view in the slot brings a different serial and is wired.
    if (!view || attached_[f][int(t)] == view->serial()) return;
    const uint64_t s = view->serial();
    attached_[f][int(t)] = s;
    // Captures just the format and calls the tier getters without the manager, so the tier is not
    // state of one manager object. It is read when the event is handled, not when the handler is
    // attached.
    auto tierNow = [f]() {
        switch (f) {
        case kSmallBanner: return SmallBannerTier();
        case kSmallAdaptiveBanner: return AdaptiveTier();
        case kSmallSmartBanner: return SmartTier();
        default: return MediumBannerTier();
        }
    };
    // Every banner handler runs only for its own view and while its tier is current.
    auto mine = [this, f, t, s] { return SlotSerial(f, t) == s; };
    // A handler may run after the tier has moved. If High has failed and the tier is now Medium, a
    // late event from the High view is dropped here, so it cannot overwrite the status that Medium
    // now uses. mine covers the other case, a view replaced within the same tier.
    auto atTier = [t, tierNow] { return tierNow() == t; };
    using Err = const eng::adsdk::AdError&;
    switch (f) {
    case kSmallBanner:
        // The lambdas capture a raw this, and mine reads through it. That holds because OnMain
        // checks that the manager is alive before it runs the closure. A handler attached without
        // OnMain would lose both that check and the move to the frame's thread.
        view->OnAdLoaded.Add(OnMain([=, this] { if (mine() && atTier()) OnSmallBannerLoaded(t); }));
        view->OnAdFailedToLoad.Add(OnMain([=, this](Err e) { if (mine() && atTier()) OnSmallBannerFailed(t, e.ToString()); }));
        view->OnAdOpening.Add(OnMain([=, this] { if (mine() && atTier()) OnSmallBannerOpening(t); }));
        view->OnAdClosed.Add(OnMain([=, this] { if (mine() && atTier()) OnSmallBannerClosed(t); }));
        break;
    case kSmallAdaptiveBanner:
        view->OnAdLoaded.Add(OnMain([=, this] { if (mine() && atTier()) OnAdaptiveLoaded(t); }));
        view->OnAdFailedToLoad.Add(OnMain([=, this](Err e) { if (mine() && atTier()) OnAdaptiveFailed(t, e.ToString()); }));
        view->OnAdOpening.Add(OnMain([=, this] { if (mine() && atTier()) OnAdaptiveOpening(t); }));
        view->OnAdClosed.Add(OnMain([=, this] { if (mine() && atTier()) OnAdaptiveClosed(t); }));
        // The adaptive and smart banners also listen to the paid event, and it is what runs their
        // clicked handlers. The amount it carries is not used.
        view->OnPaidEvent.Add(OnMain([=, this](const eng::adsdk::AdValue&) {
            if (mine() && atTier()) OnAdaptiveClicked(t);
        }));
        break;
    case kSmallSmartBanner:
        view->OnAdLoaded.Add(OnMain([=, this] { if (mine() && atTier()) OnSmartLoaded(t); }));
        view->OnAdFailedToLoad.Add(OnMain([=, this](Err e) { if (mine() && atTier()) OnSmartFailed(t, e.ToString()); }));
        view->OnAdOpening.Add(OnMain([=, this] { if (mine() && atTier()) OnSmartOpening(t); }));
        // The high tier's closed and paid handlers write a debug line before their tier check.
        view->OnAdClosed.Add(OnMain([=, this] {
            // An event from a replaced view leaves here without a debug line. For a High view
            // still in its slot after a fallback to Medium, the debug line is written but
            // OnSmartClosed is not called.
            if (!mine()) return;
            if (t == Tier::High) eng::Log("HandleAdClosed event received");
            if (atTier()) OnSmartClosed(t);
        }));
        view->OnPaidEvent.Add(OnMain([=, this](const eng::adsdk::AdValue&) {
            if (!mine()) return;
            if (t == Tier::High) eng::Log("HandleAdLeftApplication event received");
            if (atTier()) OnSmartClicked(t);
        }));
        break;
    default:
        view->OnAdLoaded.Add(OnMain([=, this] { if (mine() && atTier()) OnMediumBannerLoaded(t); }));
        view->OnAdFailedToLoad.Add(OnMain([=, this](Err e) { if (mine() && atTier()) OnMediumBannerFailed(t, e.ToString()); }));
        view->OnAdOpening.Add(OnMain([=, this] { if (mine() && atTier()) OnMediumBannerOpening(t); }));
        view->OnAdClosed.Add(OnMain([=, this] { if (mine() && atTier()) OnMediumBannerClosed(t); }));
        break;
    }
}

namespace {
// Takes the tier as a number, 0 for h and 1 for m; other values give l.
const char* ByTier(int t, const char* h, const char* m, const char* l) { return t == 0 ? h : t == 1 ? m : l; }
} // namespace

// ---- small banner ----

void AdmobAdsManager::OnSmallBannerLoaded(Tier t) {
    const int i = int(t);
    // Loaded makes SmallBannerLoadOrShow stop requesting, while isSmallBannerLoaded below makes
    // LoadSmallBanner stop building views. The two are read in different places and have to be set
    // together.
    smallBannerStatus = S::Loaded;
    Hook(kSmallBanner, ByTier(i, "GG >> Admob:smallBanner:Loaded_H_Ecpm", "GG >> Admob:smallBanner:Loaded_M_Ecpm",
                              "GG >> Admob:smallBanner:Loaded_L_Ecpm"));
    // Writes the tier that atTier has just found to be current, so it confirms the tier and does
    // not move it.
    SetSmallBannerTier(t);
    static const E kM[] = {E::SmallBannerLoaded_H_Ecpm, E::SmallBannerLoaded_M_Ecpm, E::SmallBannerLoaded_L_Ecpm};
    Report(kSmallBanner, kM[i]);
    RemoveOwnBannerSubscription(kSmallBanner, t);
    isSmallBannerLoaded = true;
}

void AdmobAdsManager::OnSmallBannerFailed(Tier t, const std::string& error) {
    const int i = int(t);
    smallBannerStatus = S::NoInventory;
    Hook(kSmallBanner, ByTier(i, "GG >> Admob:smallBanner:NoInventory_H_Ecpm :: ",
                              "GG >> Admob:smallBanner:NoInventory_M_Ecpm :: ",
                              "GG >> Admob:smallBanner:NoInventory_L_Ecpm :: ") +
                           error);
    static const E kM[] = {E::SmallBannerNoInventory_H_Ecpm, E::SmallBannerNoInventory_M_Ecpm,
                           E::SmallBannerNoInventory_L_Ecpm};
    Report(kSmallBanner, kM[i]);
    // The flag and the tier have to be settled before the raise, because LoadSmallBanner reads
    // both. With the flag still true it would return at its gate; with the tier still at High it
    // would build the High view again.
    isSmallBannerLoaded = false;
    if (t == Tier::High) {
        SetSmallBannerTier(Tier::Medium);
        // The re-entered load subscribes to the low event, not to the one being raised here. It
        // builds the Medium view without requesting an ad, so Medium's result comes after the next
        // show call.
        SmallBannerMediumECPM.Raise();
    } else if (t == Tier::Medium) {
        SetSmallBannerTier(Tier::Low);
        SmallBannerLowEcpm.Raise();
    } else {
        // Ends the round without a raise. Three failures in a row thus take the tier High, Medium,
        // Low and back to High, and a new round needs an outside load or show call.
        SetSmallBannerTier(Tier::High);
    }
}

void AdmobAdsManager::OnSmallBannerOpening(Tier t) {
    const int i = int(t);
    Hook(kSmallBanner, ByTier(i, "GG >> Admob:smallBanner:Displayed_H_Ecpm", "GG >> Admob:smallBanner:Displayed_M_Ecpm",
                              "GG >> Admob:smallBanner:Displayed_L_Ecpm"));
    static const E kM[] = {E::SmallBannerDisplayed_H_Ecpm, E::SmallBannerDisplayed_M_Ecpm,
                           E::SmallBannerDisplayed_L_Ecpm};
    Report(kSmallBanner, kM[i]);
    RemoveOwnBannerSubscription(kSmallBanner, t);
}

void AdmobAdsManager::OnSmallBannerClosed(Tier t) {
    const int i = int(t);
    Hook(kSmallBanner, ByTier(i, "GG >> Admob:smallBanner:Closed_H_Ecpm", "GG >> Admob:smallBanner:Closed_M_Ecpm",
                              "GG >> Admob:smallBanner:Closed_L_Ecpm"));
    static const E kM[] = {E::SmallBannerClosed_H_Ecpm, E::SmallBannerClosed_M_Ecpm, E::SmallBannerClosed_L_Ecpm};
    Report(kSmallBanner, kM[i]);
    RemoveOwnBannerSubscription(kSmallBanner, t);
    // From here on, further events of a Medium or Low view fail the atTier check. The subscription
    // is removed by t, so it does not depend on this change.
    SetSmallBannerTier(Tier::High);
}

// ---- small adaptive banner (only the failures change its flags) ----

void AdmobAdsManager::OnAdaptiveLoaded(Tier t) {
    const int i = int(t);
    // Stores the result without writing the tier, so the tier that delivered stays the current one
    // for later show calls.
    smallAdaptiveBannerStatus = S::Loaded;
    Hook(kSmallAdaptiveBanner,
         ByTier(i, "GG >> Admob:smallAdaptiveBanner:Loaded_H_Ecpm", "GG >> Admob:smallAdaptiveBanner:Loaded_M_Ecpm",
                "GG >> Admob:smallAdaptiveBanner:Loaded_L_Ecpm"));
    static const E kM[] = {E::SmallAdaptiveBannerLoaded_H_Ecpm, E::SmallAdaptiveBannerLoaded_M_Ecpm,
                           E::SmallAdaptiveBannerLoaded_L_Ecpm};
    Report(kSmallAdaptiveBanner, kM[i]);
    isSmallAdaptiveBannerLoaded = true;
    RemoveOwnBannerSubscription(kSmallAdaptiveBanner, t);
}

void AdmobAdsManager::OnAdaptiveFailed(Tier t, const std::string& error) {
    const int i = int(t);
    smallAdaptiveBannerStatus = S::NoInventory;
    Hook(kSmallAdaptiveBanner, ByTier(i, "GG >> Admob:smallAdaptiveBanner:NoInventory_H_Ecpm :: ",
                                      "GG >> Admob:smallAdaptiveBanner:NoInventory_M_Ecpm :: ",
                                      "GG >> Admob:smallAdaptiveBanner:NoInventory_L_Ecpm :: ") +
                                   error);
    static const E kM[] = {E::SmallAdaptiveBannerNoInventory_H_Ecpm, E::SmallAdaptiveBannerNoInventory_M_Ecpm,
                           E::SmallAdaptiveBannerNoInventory_L_Ecpm};
    Report(kSmallAdaptiveBanner, kM[i]);
    // Cleared ahead of the raises below, since LoadSmallAdaptiveBanner returns while it is true.
    // The tier is likewise set before each raise, so that the load picks the next ad unit.
    isSmallAdaptiveBannerLoaded = false;
    if (t == Tier::High) {
        SetAdaptiveTier(Tier::Medium);
        SmallAdaptivebannerMediumEcpm.Raise();
    } else if (t == Tier::Medium) {
        SetAdaptiveTier(Tier::Low);
        SmallAdaptivebannerLowEcpm.Raise();
    } // low: the flags stay at low
}

void AdmobAdsManager::OnAdaptiveOpening(Tier t) {
    // Medium has no log line here and goes through Report alone.
    if (t == Tier::High) Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:Displayed_H_Ecpm");
    if (t == Tier::Low) Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:Displayed_L_Ecpm");
    static const E kM[] = {E::SmallAdaptiveBannerDisplayed_H_Ecpm, E::SmallAdaptiveBannerDisplayed_M_Ecpm,
                           E::SmallAdaptiveBannerDisplayed_L_Ecpm};
    Report(kSmallAdaptiveBanner, kM[int(t)]);
    RemoveOwnBannerSubscription(kSmallAdaptiveBanner, t);
}

void AdmobAdsManager::OnAdaptiveClosed(Tier t) {
    Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:Closed");
    static const E kM[] = {E::SmallAdaptiveBannerClosed_H_Ecpm, E::SmallAdaptiveBannerClosed_M_Ecpm,
                           E::SmallAdaptiveBannerClosed_L_Ecpm};
    Report(kSmallAdaptiveBanner, kM[int(t)]);
    // The tier is left as it is, in contrast to the small and medium banners, whose closing
    // returns it to High.
    RemoveOwnBannerSubscription(kSmallAdaptiveBanner, t);
}

void AdmobAdsManager::OnAdaptiveClicked(Tier t) {
    Hook(kSmallAdaptiveBanner, "GG >> Admob:smallAdaptiveBanner:Clicked");
    Report(kSmallAdaptiveBanner, E::SmallAdaptiveBannerClicked);
    RemoveOwnBannerSubscription(kSmallAdaptiveBanner, t);
}

// ---- small smart banner (only the failures change its flags) ----

void AdmobAdsManager::OnSmartLoaded(Tier t) {
    const int i = int(t);
    // LoadSmallSmartBanner has already requested the ad, so this can run without a show call
    // before it. A show call made earlier is followed by the Hide at the end, so the banner needs
    // one after loading.
    smallSmartBannerStatus = S::Loaded;
    Hook(kSmallSmartBanner, ByTier(i, "GG >> Admob:smallSmartBanner:Loaded", "GG >> Admob:smallSmartBanner:Loaded_M_Ecpm)",
                                   "GG >> Admob:smallSmartBanner:Loaded_L_Ecpm)"));
    static const E kM[] = {E::SmallSmartBannerLoaded_H_Ecpm, E::SmallSmartBannerLoaded_M_Ecpm,
                           E::SmallSmartBannerLoaded_L_Ecpm};
    Report(kSmallSmartBanner, kM[i]);
    RemoveOwnBannerSubscription(kSmallSmartBanner, t);
    isSmallSmartBannerLoaded = true;
    // Loaded hidden: the view stays hidden until a show call.
    if (auto& view = BannerSlot(kSmallSmartBanner, t)) view->Hide();
}

void AdmobAdsManager::OnSmartFailed(Tier t, const std::string& error) {
    const int i = int(t);
    smallSmartBannerStatus = S::NoInventory;
    Hook(kSmallSmartBanner, ByTier(i, "GG >> Admob:smallSmartBanner:NoInventory_H_Ecpm :: ",
                                   "GG >> Admob:smallSmartBanner:NoInventory_M_Ecpm :: ",
                                   "GG >> Admob:smallSmartBanner:NoInventory_L_Ecpm :: ") +
                                error);
    static const E kM[] = {E::SmallSmartBannerNoInventory_H_Ecpm, E::SmallSmartBannerNoInventory_M_Ecpm,
                           E::SmallSmartBannerNoInventory_L_Ecpm};
    Report(kSmallSmartBanner, kM[i]);
    // Both tests look at the parameter and not at the stored tier, so a High failure moves one
    // step to Medium and does not fall on to Low. A Low failure matches neither test: the tier
    // stays at Low and nothing is raised.
    if (t == Tier::High) SetSmartTier(Tier::Medium);
    if (t == Tier::Medium) SetSmartTier(Tier::Low);
    // Has to precede the raises, as LoadSmallSmartBanner would otherwise return at its gate.
    // Because that load also requests an ad, the fallback can run from High through Medium to Low
    // without a show call.
    isSmallSmartBannerLoaded = false;
    if (t == Tier::High) SmallsmartBannermediumEcpm.Raise();
    if (t == Tier::Medium) SmallsmartBannerLowEcpm.Raise();
}

void AdmobAdsManager::OnSmartOpening(Tier t) {
    const int i = int(t);
    Hook(kSmallSmartBanner, ByTier(i, "GG >> Admob:smallSmartBanner:Displayed",
                                   "GG >> Admob:smallSmartBanner:Displayed_M_Ecpm",
                                   "GG >> Admob:smallSmartBanner:Displayed_L_Ecpm"));
    static const E kM[] = {E::SmallSmartBannerDisplayed_H_Ecpm, E::SmallSmartBannerDisplayed_M_Ecpm,
                           E::SmallSmartBannerDisplayed_L_Ecpm};
    Report(kSmallSmartBanner, kM[i]);
    RemoveOwnBannerSubscription(kSmallSmartBanner, t);
}

void AdmobAdsManager::OnSmartClosed(Tier t) {
    Hook(kSmallSmartBanner, "GG >> Admob:smallSmartBanner:Closed");
    static const E kM[] = {E::SmallSmartBannerClosed_H_Ecpm, E::SmallSmartBannerClosed_M_Ecpm,
                           E::SmallSmartBannerClosed_L_Ecpm};
    Report(kSmallSmartBanner, kM[int(t)]);
    // Removes the fallback subscription of t but keeps the tier, so a later show call looks in the
    // same slot.
    RemoveOwnBannerSubscription(kSmallSmartBanner, t);
}

void AdmobAdsManager::OnSmartClicked(Tier t) {
    Hook(kSmallSmartBanner, "GG >> Admob:smallSmartBanner:Clicked");
    Report(kSmallSmartBanner, E::SmallSmartBannerClicked);
    RemoveOwnBannerSubscription(kSmallSmartBanner, t);
}

// ---- medium banner (its failures set NotLoaded, not NoInventory) ----

void AdmobAdsManager::OnMediumBannerLoaded(Tier t) {
    mediumBannerStatus = S::Loaded;
    // Low is reported below but has no log line here.
    if (t == Tier::High) Hook(kMediumBanner, "GG >> Admob:mediumBanner:Loaded_H_Ecpm");
    if (t == Tier::Medium) Hook(kMediumBanner, "GG >> Admob:mediumBanner:Loaded_M_Ecpm");
    static const E kM[] = {E::MediumBannerLoaded_H_Ecpm, E::MediumBannerLoaded_M_Ecpm, E::MediumBannerLoaded_L_Ecpm};
    Report(kMediumBanner, kM[int(t)]);
    RemoveOwnBannerSubscription(kMediumBanner, t);
    isMediumBannerLoaded = true;
    SetMediumBannerTier(t);
}

void AdmobAdsManager::OnMediumBannerFailed(Tier t, const std::string& error) {
    const int i = int(t);
    // For the methods here NotLoaded acts as NoInventory does for the other kinds: the load gate
    // refuses just Loading, and MediumBannerLoadOrShow requests unless the status is Loaded.
    mediumBannerStatus = S::NotLoaded;
    Hook(kMediumBanner, ByTier(i, "GG >> Admob:mediumBanner:NoInventory_H_Ecpm :: ",
                               "GG >> Admob:mediumBanner:NoInventory_M_Ecpm :: ",
                               "GG >> Admob:mediumBanner:NoInventory_L_Ecpm :: ") +
                            error);
    static const E kM[] = {E::MediumBannerNoInventory_H_Ecpm, E::MediumBannerNoInventory_M_Ecpm,
                           E::MediumBannerNoInventory_L_Ecpm};
    Report(kMediumBanner, kM[i]);
    // High moves to Medium, Medium to Low, and Low back to High. This and the cleared flag come
    // before the raises because LoadMediumBanner reads both; a Low failure raises nothing, so the
    // round ends there.
    SetMediumBannerTier(t == Tier::High ? Tier::Medium : t == Tier::Medium ? Tier::Low : Tier::High);
    isMediumBannerLoaded = false;
    if (t == Tier::High) MediumbannerMediumEcpm.Raise();
    if (t == Tier::Medium) MediumbannerLowEcpm.Raise();
}

void AdmobAdsManager::OnMediumBannerOpening(Tier t) {
    const int i = int(t);
    Hook(kMediumBanner, ByTier(i, "GG >> Admob:mediumBanner:Displayed_H_Ecpm",
                               "GG >> Admob:mediumBanner:Displayed_M_Ecpm",
                               "GG >> Admob:mediumBanner:Displayed_L_Ecpm"));
    static const E kM[] = {E::MediumBannerDisplayed_H_Ecpm, E::MediumBannerDisplayed_M_Ecpm,
                           E::MediumBannerDisplayed_L_Ecpm};
    Report(kMediumBanner, kM[i]);
    RemoveOwnBannerSubscription(kMediumBanner, t);
    // The handler runs while t is current, so these writes confirm the tier. Medium needs none, as
    // its tier is already in place.
    if (t == Tier::High) SetMediumBannerTier(Tier::High);
    if (t == Tier::Low) SetMediumBannerTier(Tier::Low);
}

void AdmobAdsManager::OnMediumBannerClosed(Tier t) {
    Hook(kMediumBanner, "GG >> Admob:mediumBanner:Closed");
    static const E kM[] = {E::MediumBannerClosed_H_Ecpm, E::MediumBannerClosed_M_Ecpm, E::MediumBannerClosed_L_Ecpm};
    Report(kMediumBanner, kM[int(t)]);
    RemoveOwnBannerSubscription(kMediumBanner, t);
    // Later events from a Medium or Low view are then dropped by atTier, while
    // HideMediumBannerEvent still reaches that view because it visits all three slots.
    SetMediumBannerTier(Tier::High);
}
