// The tiered formats (interstitial, video, rewarded video and the four banner
// kinds) on one path each for load, handlers, show and hide, driven by the
// format's table (AdFormats.cpp).  Each format is a three-tier waterfall: a
// failed request moves the tier flags one tier down and fires the chain event
// the load subscribed to, which loads again at once at the new tier.
#include "ads/AdFormat.h"
#include "ads/AdmobAdsManagerDetail.h"
#include <stdexcept>
#include <type_traits>

using eng::adsdk::AdPosition;
using eng::adsdk::BannerView;
using eng::adsdk::InterstitialAd;
using eng::adsdk::RewardedAd;

namespace {
// Valid positions are 0 to 6, so -1 and 7 both throw. ShowBanner catches the exception and logs it
// with the format's error prefix.
AdPosition ToPosition(int pos) {
    if (pos < 0 || pos > 6) throw std::out_of_range("no banner position " + std::to_string(pos));
    return static_cast<AdPosition>(pos);
}
} // namespace

// ---------------------------------------------------------------------------
// Tiers, objects, readiness
// ---------------------------------------------------------------------------

AdmobAdsManager::Tier AdmobAdsManager::TierOf(const AdFormat& d) {
    // High wins over medium, and low is the fallback when neither flag is set. The low flag itself
    // is not read here.
    return *d.high ? Tier::High : *d.medium ? Tier::Medium : Tier::Low;
}

// Writes all three flags together so that exactly one is true afterwards. Moving the tier by
// setting a single flag could leave high set, and TierOf would go on answering High.
void AdmobAdsManager::SetTier(const AdFormat& d, Tier t) {
    *d.high = t == Tier::High;
    *d.medium = t == Tier::Medium;
    *d.low = t == Tier::Low;
}

namespace {
// Whether a handler of tier `t`, whose format checks the tiers in `mask`, may run while
// tier `now` is current.
bool PassesCheck(unsigned mask, int now, int t) { return !(mask & (1u << t)) || now == t; }
} // namespace

// A row names its slot by a pointer to member, and the first one set decides which slot is tested.
// A row with neither an interstitial nor a rewarded slot must therefore have a banner slot.
bool AdmobAdsManager::HasObject(const AdFormat& d, Tier t) const {
    const AdTier& r = d.row(t);
    return r.interstitial ? bool(this->*r.interstitial) : r.rewarded ? bool(this->*r.rewarded) : bool(this->*r.banner);
}

// A format with a loadedFlag is judged by that flag alone, which OnLoaded sets and OnFailed
// clears. The others ask the current tier's object, so a loaded object on another tier does not
// count. A banner format needs the flag, because the last line reads the rewarded slot.
bool AdmobAdsManager::IsReady(const AdFormat& d) {
    if (d.loadedFlag) return d.loadedFlag(*this);
    const AdTier& r = d.row(TierOf(d));
    if (r.interstitial) return (this->*r.interstitial) && (this->*r.interstitial)->IsLoaded();
    return (this->*r.rewarded) && (this->*r.rewarded)->IsLoaded();
}

// Identifies the object now in a slot, with 0 for an empty one. AttachTo's handlers compare this
// with the serial they captured, to drop events of an object that has since been replaced.
uint64_t AdmobAdsManager::SlotSerial(Format f, Tier t) const {
    if (f == kRewardedInterstitial) return rewardedInterstitialAd ? rewardedInterstitialAd->serial() : 0;
    // These two values must not reach Desc below, as they have no tiered slot to look up.
    if (f == kGeneral || f == kFormatCount) return 0;
    const AdTier& r = Desc(f).row(t);
    if (r.interstitial) return (this->*r.interstitial) ? (this->*r.interstitial)->serial() : 0;
    if (r.rewarded) return (this->*r.rewarded) ? (this->*r.rewarded)->serial() : 0;
    return (this->*r.banner) ? (this->*r.banner)->serial() : 0;
}

// A null text skips the log hook and kNoReport skips the report, so a table row can leave out
// either half of a step.
void AdmobAdsManager::Say(Format f, const char* text, AdmobGAEvents member) {
    if (text) Hook(f, text);
    if (member != AdTier::kNoReport) Report(f, member);
}

// Puts the format's load function on the event that OnFailed raises for this tier: toMedium for
// high, toLow for medium. Low has no tier below it and subscribes to nothing.
void AdmobAdsManager::Subscribe(const AdFormat& d, Tier t) {
    if (t == Tier::High) {
        d.toMedium->Add(this, d.load);
        // With subscribeMovesOwn the load function is taken off the other chain event, so it does
        // not stay subscribed to both.
        if (d.subscribeMovesOwn) d.toLow->Remove(this, d.load);
    } else if (t == Tier::Medium) {
        if (d.subscribeMovesOwn) d.toMedium->Remove(this, d.load);
        d.toLow->Add(this, d.load);
    }
}

// Undoes Subscribe for one tier. It runs once a load has an outcome that needs no step down, so
// that the load function does not stay on the chain event.
void AdmobAdsManager::RemoveOwn(const AdFormat& d, Tier t) {
    if (t == Tier::High) d.toMedium->Remove(this, d.load);
    if (t == Tier::Medium) d.toLow->Remove(this, d.load);
}

// ---------------------------------------------------------------------------
// Load
// ---------------------------------------------------------------------------

bool AdmobAdsManager::LoadAllowed(const AdFormat& d) {
    // The gates differ by format through the table's flags. A refused load leaves the status, the
    // tier and the chain subscriptions untouched.
    if (d.loadNeedsInit && !isAdmobInitialized) return false;
    // Prevents a second request while one is pending or an ad is already there. OnFailed writes
    // its failure status before raising the chain event, so the reload has to get past this same
    // line.
    if (IsReady(d) || *d.status == S::Loading) return false;
    if (d.loadNeedsAdsAllowed && !PreferenceManager::GetAdsStatus()) return false;
    if (d.loadNeedsRemoteConfig && Constantss::adsRemoteConfigStatus == "0") return false;
    return AdTypes == AdType::Ad && Online();
}

// Order matters here: the tier is read once, the chain is subscribed, the handlers are attached,
// and the request goes out last. A failure then finds both its handler and its way down.
void AdmobAdsManager::LoadFormat(const AdFormat& d) {
    if (!LoadAllowed(d)) return;
    const Tier t = TierOf(d);
    const AdTier& r = d.row(t);
    // A full-screen format loads the object made at initialisation; a banner makes its view now.
    if (d.kind != AdFormat::Kind::Banner && !HasObject(d, t)) return;
    // The orders differ in whether the texts and reports come before or after the chain
    // subscription. The first order calls Hook and Report directly, so its row needs both a text
    // and a member.
    switch (d.loadOrder) {
    case AdFormat::LoadOrder::SubscribeThenReport:
        Hook(d.format, r.loadRequest);
        Subscribe(d, t);
        Report(d.format, r.loadMember);
        break;
    case AdFormat::LoadOrder::ReportThenSubscribe:
        Say(d.format, r.loadRequest, r.loadMember);
        Subscribe(d, t);
        break;
    case AdFormat::LoadOrder::SubscribeFirst:
        Subscribe(d, t);
        Say(d.format, r.loadRequest, r.loadMember);
        break;
    }
    if (r.afterLoadRequest) Hook(d.format, r.afterLoadRequest);
    if (d.kind == AdFormat::Kind::Banner) {
        // The view must exist before Attach, which hooks whatever object is in the slot at that
        // moment.
        MakeView(d, t);
        Attach(d, t);
        // Without requestsAtLoad the view is made but its ad is not requested until
        // BannerLoadOrShow. Either way the function returns without setting the status to Loading.
        if (d.requestsAtLoad) (this->*r.banner)->LoadAd(AdRequest{});
        return;
    }
    // Does nothing if this object already has its handlers; otherwise they are added before the
    // request, so that its result is not missed.
    Attach(d, t);
    if (r.interstitial) (this->*r.interstitial)->LoadAd(AdRequest{});
    else (this->*r.rewarded)->LoadAd(AdRequest{});
    *d.status = S::Loading;
}

void AdmobAdsManager::MakeView(const AdFormat& d, Tier t) {
    const AdTier& r = d.row(t);
    auto& view = this->*r.banner;
    // Destroy is called while the slot still holds the old view, since the assignment below
    // replaces it.
    if (d.destroysOldView && view) view->Destroy();
    view = std::make_unique<BannerView>(ADMOB_ID.*r.unit, d.viewSize(t), d.viewPosition);
}

// A fresh object in the tier's slot (no request); the old one is destroyed first when asked.
void AdmobAdsManager::RenewObject(const AdFormat& d, Tier t, bool destroyOld) {
    const AdTier& r = d.row(t);
    if (r.interstitial) {
        auto& ad = this->*r.interstitial;
        // Ask for the destroy here, before the slot is overwritten; afterwards the old object can
        // no longer be reached through it.
        if (destroyOld && ad) ad->Destroy();
        ad = std::make_unique<InterstitialAd>(ADMOB_ID.*r.unit);
    } else {
        auto& ad = this->*r.rewarded;
        if (destroyOld && ad) ad->Destroy();
        ad = std::make_unique<RewardedAd>(ADMOB_ID.*r.unit);
    }
    // Formats without renewAttaches get the new object's handlers from LoadFormat, just before its
    // first request.
    if (d.renewAttaches) Attach(d, t);
}

// ---------------------------------------------------------------------------
// Attach: the SDK's events of one object, moved to the main thread
// ---------------------------------------------------------------------------

void AdmobAdsManager::Attach(const AdFormat& d, Tier t) {
    // An empty slot is skipped, so calling this before the object exists attaches nothing.
    const AdTier& r = d.row(t);
    if (r.interstitial && this->*r.interstitial) AttachTo(d, t, *(this->*r.interstitial));
    if (r.rewarded && this->*r.rewarded) AttachTo(d, t, *(this->*r.rewarded));
    if (r.banner && this->*r.banner) AttachTo(d, t, *(this->*r.banner));
}

template <class Ad>
void AdmobAdsManager::AttachTo(const AdFormat& d, Tier t, Ad& ad) {
    // Keeps one set of handlers per object. LoadFormat calls Attach at each load, often with the
    // same object, and without this test a second load would make each event run twice.
    if (attached_[d.format][int(t)] == ad.serial()) return;
    const uint64_t s = ad.serial();
    attached_[d.format][int(t)] = s;
    const Format f = d.format;
    // A handler runs only for the object it was attached to (not one that replaced it),
    // and for the formats that say so only while its tier is current.
    auto run = [this, f, t, s](AdEvent e, const std::string& error, const char* notice) {
        // If the object with serial 5 was replaced by one with serial 6, a late event of the first
        // finds 6 in the slot and stops here.
        if (SlotSerial(f, t) != s) return;
        // Logged before the tier check, so the notice appears even when the handler is then
        // dropped for its tier.
        if (notice) eng::Log(notice);
        const AdFormat& d = Desc(f);
        // This check covers all events of the format. The per-event masks in OnLoaded, OnFailed,
        // OnOpening and OnClosed apply after it.
        if (d.checkTierFirst && TierOf(d) != t) return;
        OnAdEvent(d, t, e, error);
    };
    const AdTier& r = d.row(t);
    using Err = const eng::adsdk::AdError&;
    ad.OnAdLoaded.Add(OnMain([run] { run(AdEvent::Loaded, {}, nullptr); }));
    // The error is turned into text here, and OnFailed appends that text to its log line.
    ad.OnAdFailedToLoad.Add(OnMain([run](Err e) { run(AdEvent::Failed, e.ToString(), nullptr); }));
    ad.OnAdOpening.Add(OnMain([run] { run(AdEvent::Opening, {}, nullptr); }));
    ad.OnAdClosed.Add(OnMain([run, n = r.closedNotice] { run(AdEvent::Closed, {}, n); }));
    // For other ad types the compiler discards this branch, so it can name events that only a
    // rewarded ad has to offer.
    if constexpr (std::is_same_v<Ad, RewardedAd>) {
        ad.OnAdFailedToShow.Add(OnMain([run](Err) { run(AdEvent::FailedToShow, {}, nullptr); }));
        ad.OnUserEarnedReward.Add(OnMain([run](const eng::adsdk::Reward&) { run(AdEvent::Earned, {}, nullptr); }));
    }
    if constexpr (std::is_same_v<Ad, BannerView>) {
        // The paid event is the banner's click.
        if (r.clicked)
            ad.OnPaidEvent.Add(OnMain([run, n = r.paidNotice](const eng::adsdk::AdValue&) { run(AdEvent::Clicked, {}, n); }));
    }
}

// ---------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------

void AdmobAdsManager::OnAdEvent(const AdFormat& d, Tier t, AdEvent e, const std::string& error) {
    // The row of the event's own tier is used, not the current tier's, so texts and reports match
    // the object that raised the event.
    const AdTier& r = d.row(t);
    switch (e) {
    case AdEvent::Loaded: OnLoaded(d, t); break;
    case AdEvent::Failed: OnFailed(d, t, error); break;
    case AdEvent::Opening: OnOpening(d, t); break;
    case AdEvent::Closed: OnClosed(d, t); break;
    case AdEvent::Clicked:
        Say(d.format, r.clicked, r.clickedMember);
        RemoveOwn(d, t);
        break;
    case AdEvent::FailedToShow:
        *d.status = S::NotLoaded;
        // The status was put back to NotLoaded, so it no longer blocks a new load; the tier is
        // left as it is.
        Hook(d.format, r.failedToShow);
        break;
    case AdEvent::Earned:
        // The reward callback is game code, so the table fixes whether the chain subscription is
        // removed before or after it runs.
        if (r.earnedLeavesChainFirst) RemoveOwn(d, t);
        Hook(d.format, r.earned);
        // An empty callback is skipped, but the earned step is still reported.
        if (NotifyReward) NotifyReward.Invoke();
        Report(d.format, r.earnedMember);
        if (!r.earnedLeavesChainFirst) RemoveOwn(d, t);
        break;
    }
}

void AdmobAdsManager::OnLoaded(const AdFormat& d, Tier t) {
    // For a tier in the mask, a result that arrives after the format has moved to another tier is
    // ignored completely, status included.
    if (!PassesCheck(d.loadedChecks, int(TierOf(d)), int(t))) return;
    const AdTier& r = d.row(t);
    *d.status = S::Loaded;
    Say(d.format, r.loaded, r.loadedMember);
    // The waterfall ends with a loaded ad, so this tier's way down is no longer needed.
    RemoveOwn(d, t);
    if (d.loadedFlag) d.loadedFlag(*this) = true;
    // Makes the tier that loaded the current one. If medium loads while high is current, and the
    // mask let it through, TierOf answers Medium from here on and shows use the loaded object.
    if (d.loadedSetsTier) SetTier(d, t);
    if (d.loadedMarksInitialised && eng::Prefs::GetInt(PreferenceManager::RemoveAds, 0) != 1) IsInitilized = true;
    // The view is hidden as soon as it has loaded and appears when ShowBanner next calls Show.
    if (d.hidesWhenLoaded)
        if (auto& view = this->*r.banner) view->Hide();
}

// With the load function subscribed, high fails, the tier becomes medium and toMedium reloads;
// medium fails, the tier becomes low and toLow reloads; low fails and the chain stops.
void AdmobAdsManager::OnFailed(const AdFormat& d, Tier t, const std::string& error) {
    if (!PassesCheck(d.failedChecks, int(TierOf(d)), int(t))) return;
    const AdTier& r = d.row(t);
    *d.status = d.failureStatus;
    Hook(d.format, r.noInventory + error);
    Report(d.format, r.noInventoryMember);
    if (d.loadedFlag) d.loadedFlag(*this) = false;
    // One tier down, loading again at once through the chain event; after low, the
    // format starts again at high (or stays at low) and waits for the game's next request.
    eng::Event<>* chain = nullptr;
    // The tier moves before the event is raised, because the load it triggers picks its row
    // through TierOf. Raising first would request the failed tier again.
    if (t == Tier::High) SetTier(d, Tier::Medium), chain = d.toMedium;
    else if (t == Tier::Medium) SetTier(d, Tier::Low), chain = d.toLow;
    else {
        // The new object goes into the low slot, as t is still the tier that failed, whatever tier
        // is set next.
        if (d.recreatesAfterLowFailure) RenewObject(d, t, false);
        if (d.afterLowFailure != Tier::Low) SetTier(d, d.afterLowFailure);
    }
    // With no subscriber the tier has still moved, and the next load starts there. The load run by
    // this call may remove itself from the same event through Subscribe, so Raise has to cope with
    // removal while it runs.
    if (chain && chain->Count() > 0) chain->Raise();
}

void AdmobAdsManager::OnOpening(const AdFormat& d, Tier t) {
    const AdTier& r = d.row(t);
    const bool fullScreen = d.kind == AdFormat::Kind::FullScreen;
    // For these formats the status and the playing flag change even if the tier check below drops
    // the rest of the handler.
    if (d.openingStatusFirst) *d.status = S::NotLoaded, Constantss::isAdPlaying = true;
    if (!PassesCheck(d.openingChecks, int(TierOf(d)), int(t))) return;
    // A full-screen or rewarded ad is used up once it opens. A banner stays loaded, so its status
    // is kept.
    if (d.kind != AdFormat::Kind::Banner && !d.openingStatusFirst) *d.status = S::NotLoaded;
    if (d.openingReportsFirst) {
        Report(d.format, r.displayedMember);
        Hook(d.format, r.displayed);
    } else {
        Say(d.format, r.displayed, r.displayedMember);
    }
    // Rewarded formats are a separate kind and do not set the flag here.
    if (fullScreen) Constantss::isAdPlaying = true;
    if (d.format != kVideo) RemoveOwn(d, t); // the video's chain subscriptions stay until it loads or closes
}

void AdmobAdsManager::OnClosed(const AdFormat& d, Tier t) {
    const AdTier& r = d.row(t);
    // Used for full-screen formats only; the banner and rewarded path below ignores it.
    const bool own = PassesCheck(d.closedChecks, int(TierOf(d)), int(t));
    if (d.kind == AdFormat::Kind::FullScreen) {
        // The shown object is replaced by a fresh one (the video's gets its handlers at once).
        if (d.closedReportsFirst) {
            // The report, the playing flag and the status are handled before the tier check, so
            // the game is released from the ad even when the tier has moved on.
            Report(d.format, r.closedMember);
            Constantss::isAdPlaying = false;
            *d.status = S::NotLoaded;
            if (!own) return;
            RenewObject(d, t, true);
            RemoveOwn(d, t);
            // The reset comes after the renewal and the unsubscribe, both of which work on the
            // tier that was shown. The next load starts again at high.
            if (d.closedResetsTier) SetTier(d, Tier::High);
            Hook(d.format, r.closed);
            return;
        }
        // On this path only the renewal and the unsubscribe depend on the tier; the status, the
        // texts and the playing flag are updated in either case.
        if (own) {
            RenewObject(d, t, true);
            RemoveOwn(d, t);
        }
        *d.status = S::NotLoaded;
        Say(d.format, r.closed, r.closedMember);
        Constantss::isAdPlaying = false;
        return;
    }
    RemoveOwn(d, t);
    if (d.kind == AdFormat::Kind::Rewarded) *d.status = S::NotLoaded;
    Say(d.format, r.closed, r.closedMember);
    // A rewarded object is replaced without an explicit Destroy. A banner keeps its view, which
    // can be shown again.
    if (d.kind == AdFormat::Kind::Rewarded) RenewObject(d, t, false);
    if (d.closedResetsTier) SetTier(d, Tier::High);
}

// ---------------------------------------------------------------------------
// Show and hide
// ---------------------------------------------------------------------------

bool AdmobAdsManager::ShowFormat(const AdFormat& d, int pos, RewardUserDelegate* reward) {
    // The result is about full-screen and rewarded ads, so a banner gives false even when it was
    // shown.
    if (d.kind == AdFormat::Kind::Banner) {
        ShowBanner(d, pos);
        return false;
    }
    // A show refused here leaves no text or report and does not touch the stored reward callback.
    if ((d.showNeedsAdsAllowed && !PreferenceManager::GetAdsStatus()) || (d.showNeedsInit && !isAdmobInitialized) ||
        AdTypes != AdType::Ad)
        return false;
    const Tier t = TierOf(d);
    const AdTier& r = d.row(t);
    // Being offline changes only what is logged and reported. The code goes on, and an ad loaded
    // earlier is still shown.
    if (d.offlineShowCall && !Online()) {
        eng::Log(d.offlineShowCall);
        Report(d.format, E::InterstialOffline);
    } else {
        Hook(d.format, r.showCall);
        // The callback is stored before the readiness test, so a show that then returns false has
        // already replaced the previous one.
        if (reward) NotifyReward = std::move(*reward); // the callback of the most recent show pays
        Report(d.format, r.showMember);
    }
    if (r.interstitial) {
        auto& ad = this->*r.interstitial;
        // The show call has been reported by now, but the will-display step is reported only for
        // an ad that really goes on screen.
        if (!ad || !ad->IsLoaded()) return false;
        Say(d.format, r.willDisplay, r.willMember);
        ad->Show();
        return true;
    }
    auto& ad = this->*r.rewarded;
    if (!ad || !ad->IsLoaded()) return false;
    Say(d.format, r.willDisplay, r.willMember);
    ad->Show();
    return true;
}

// A show requests the view's ad unless it is loaded (the smart banner's was requested at
// load), shows it and moves it; an exception ends the show with the format's error line.
void AdmobAdsManager::ShowBanner(const AdFormat& d, int pos) {
    // The try block covers the whole show, including ToPosition, so a bad position ends in a log
    // line and not in the caller.
    try {
        if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
        const Tier t = TierOf(d);
        const AdTier& r = d.row(t);
        Say(d.format, r.showCall, r.showMember);
        if (auto& view = this->*r.banner) {
            Hook(d.format, r.willDisplay);
            if (d.requestsAtLoad) view->Show();
            else BannerLoadOrShow(d);
            // Applied on each show, as the view was made at the format's default position.
            view->SetPosition(ToPosition(pos));
        } else if (r.notLoaded) {
            // With no view yet, this show only starts a load. The banner is not put on screen by
            // this call; the game has to show it again.
            Hook(d.format, r.notLoaded);
            (this->*d.load)();
        }
    } catch (const std::exception& e) {
        Hook(d.format, std::string(d.errorPrefix) + e.what());
    }
}

// Also reached directly through the LoadOrShow methods below, which skip ShowBanner's gates and
// leave the position alone.
void AdmobAdsManager::BannerLoadOrShow(const AdFormat& d) {
    auto& view = this->*d.row(TierOf(d)).banner;
    if (!view) return;
    // Any status but Loaded sends a request, so showing twice before the first result arrives
    // requests twice.
    if (*d.status != S::Loaded) view->LoadAd(AdRequest{});
    view->Show();
}

// No gate: a hide always runs.
void AdmobAdsManager::HideFormat(const AdFormat& d) {
    if (!d.hidesEveryTier) {
        // The text is logged even when the current tier has no view to hide.
        Hook(d.format, d.hideText);
        if (auto& view = this->*d.row(TierOf(d)).banner) view->Hide();
        return;
    }
    // The tier may have moved since a view was shown, so hiding only the current one could leave
    // another on screen. The text is logged once per existing view: two views give two lines.
    for (const AdTier& r : d.tiers)
        if (auto& view = this->*r.banner) {
            Hook(d.format, d.hideText);
            view->Hide();
        }
}

// ---------------------------------------------------------------------------
// The interface
// ---------------------------------------------------------------------------

bool AdmobAdsManager::IsInterstitialAdReady() { return IsReady(Desc(kInterstitial)); }
bool AdmobAdsManager::IsVideoAdReady() { return IsReady(Desc(kVideo)); }
bool AdmobAdsManager::IsRewardedAdReady() { return IsReady(Desc(kRewarded)); }
// The banner queries rest on the table's loadedFlag, as IsReady has no branch that asks a banner
// view.
bool AdmobAdsManager::IsSmallBannerReady() { return IsReady(Desc(kSmallBanner)); }
bool AdmobAdsManager::IsSmallAdaptiveBannerReady() { return IsReady(Desc(kSmallAdaptiveBanner)); }
bool AdmobAdsManager::IsSmallSmartBannerReady() { return IsReady(Desc(kSmallSmartBanner)); }
bool AdmobAdsManager::IsMediumBannerReady() { return IsReady(Desc(kMediumBanner)); }

void AdmobAdsManager::LoadInterstitial() { LoadFormat(Desc(kInterstitial)); }
void AdmobAdsManager::LoadVideo() { LoadFormat(Desc(kVideo)); }
void AdmobAdsManager::LoadRewardedVideo() { LoadFormat(Desc(kRewarded)); }
void AdmobAdsManager::LoadSmallBanner() { LoadFormat(Desc(kSmallBanner)); }
void AdmobAdsManager::LoadSmallAdaptiveBanner() { LoadFormat(Desc(kSmallAdaptiveBanner)); }
void AdmobAdsManager::LoadSmallSmartBanner() { LoadFormat(Desc(kSmallSmartBanner)); }
void AdmobAdsManager::LoadMediumBanner() { LoadFormat(Desc(kMediumBanner)); }

// The position 0 is a filler, since ShowFormat uses it for banners only.
void AdmobAdsManager::ShowInterstitial() { ShowFormat(Desc(kInterstitial), 0, nullptr); }
void AdmobAdsManager::ShowVideo() { ShowFormat(Desc(kVideo), 0, nullptr); }
// The delegate is taken by value, so its address stays valid for the call and ShowFormat can move
// from it.
bool AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) { return ShowFormat(Desc(kRewarded), 0, &_delegate); }
void AdmobAdsManager::ShowSmallBanner(int pos) { ShowFormat(Desc(kSmallBanner), pos, nullptr); }
void AdmobAdsManager::ShowSmallAdaptiveBanner(int pos) { ShowFormat(Desc(kSmallAdaptiveBanner), pos, nullptr); }
void AdmobAdsManager::ShowSmallSmartBanner(int pos) { ShowFormat(Desc(kSmallSmartBanner), pos, nullptr); }
void AdmobAdsManager::ShowMediumBanner(int pos) { ShowFormat(Desc(kMediumBanner), pos, nullptr); }

void AdmobAdsManager::SmallBannerLoadOrShow() { BannerLoadOrShow(Desc(kSmallBanner)); }
void AdmobAdsManager::AdptiveBannerLoadOrShow() { BannerLoadOrShow(Desc(kSmallAdaptiveBanner)); }
void AdmobAdsManager::MediumBannerLoadOrShow() { BannerLoadOrShow(Desc(kMediumBanner)); }

void AdmobAdsManager::HideSmallBannerEvent() { HideFormat(Desc(kSmallBanner)); }
void AdmobAdsManager::HideSmallAdaptiveBannerEvent() { HideFormat(Desc(kSmallAdaptiveBanner)); }
void AdmobAdsManager::HideSmallSmartBannerEvent() { HideFormat(Desc(kSmallSmartBanner)); }
void AdmobAdsManager::HideMediumBannerEvent() { HideFormat(Desc(kMediumBanner)); }
