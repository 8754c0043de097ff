// The rewarded formats: the rewarded video (three tiers) and the rewarded
// interstitial (one unit).  Both ignore the remove-ads preference, and both pay
// through NotifyReward, the callback of the most recent show call.
#include "ads/AdmobAdsManagerDetail.h"
#include <optional>

using eng::adsdk::RewardedAd;
using eng::adsdk::RewardedInterstitialAd;

// OnRewardedClosed and the low branch of OnRewardedFailed assign new objects to these members.
// Fetch the slot again after an event instead of keeping a pointer to the object.
std::unique_ptr<RewardedAd>& AdmobAdsManager::RewardedSlot(Tier t) {
    return t == Tier::High ? rewardBasedVideoHighEcpm
                           : t == Tier::Medium ? rewardBasedVideoMediumEcpm : rewardBasedVideoLowEcpm;
}

// Answers for the current tier alone. Once OnRewardedClosed has set the tier to high, the answer
// depends on the high slot, whichever tier was shown.
bool AdmobAdsManager::IsRewardedAdReady() {
    auto& ad = RewardedSlot(RewardTier());
    return ad && ad->IsLoaded();
}

// The pointer alone is not enough, because it still holds the shown ad until a later load replaces
// it. The flag is set by adLoadCallback and cleared when the ad is presented.
bool AdmobAdsManager::IsRewardedInterstitialAdReady() { return rewardedInterstitialAd && rewardedInterstitialLoaded; }

// ---------------------------------------------------------------------------
// Rewarded video
// ---------------------------------------------------------------------------

void AdmobAdsManager::LoadRewardedVideo() {
    // As in the other waterfalls, NoInventory passes this check, which lets OnRewardedFailed
    // re-enter the method for the next tier.
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == S::Loading ||
        Constantss::adsRemoteConfigStatus == "0" || AdTypes != AdType::Ad || !Online())
        return;
    const Tier t = RewardTier();
    auto& ad = RewardedSlot(t);
    if (!ad) return;
    switch (t) {
    case Tier::High:
        // Arms the next step and disarms the other one: high subscribes to the medium event and
        // leaves the low one, and medium does the reverse. A failure therefore leads one tier down
        // and not further.
        RewardVideoMediumECPM.Add(this, &AdmobAdsManager::LoadRewardedVideo);
        RewardVideoLowECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        Hook(kRewarded, "GG >> Admob:rad:LoadRequest_H_Ecpm");
        Report(kRewarded, E::LoadRewardedAd_H_Ecpm);
        break;
    case Tier::Medium:
        RewardVideoMediumECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        RewardVideoLowECPM.Add(this, &AdmobAdsManager::LoadRewardedVideo);
        Hook(kRewarded, "GG >> Admob:rad:LoadRequest_M_Ecpm");
        Report(kRewarded, E::LoadRewardedAd_M_Ecpm);
        Hook(kRewarded, "GG >>BindRewarded2");
        break;
    case Tier::Low:
        Hook(kRewarded, "GG >> Admob:rad:LoadRequest_L_Ecpm");
        Report(kRewarded, E::LoadRewardedAd_L_Ecpm);
        break;
    }
    // An object created by a close or by a low failure has no handlers yet; it gets them here,
    // ahead of its first request.
    AttachRewardedHandlers(t);
    ad->LoadAd(AdRequest{});
    rAdStatus = S::Loading;
}

void AdmobAdsManager::AttachRewardedHandlers(Tier t) {
    auto& ad = RewardedSlot(t);
    if (!ad || attached_[kRewarded][int(t)] == ad->serial()) return;
    const uint64_t s = ad->serial();
    attached_[kRewarded][int(t)] = s;
    // The serial drops events of a replaced object, and the tier drops events of a tier the
    // waterfall has left. Both are read when the event is handled, so the handlers can take t as
    // the current tier without testing it again.
    auto mine = [this, t, s] { return SlotSerial(kRewarded, t) == s && RewardTier() == t; };
    ad->OnAdLoaded.Add(OnMain([this, t, mine] { if (mine()) OnRewardedLoaded(t); }));
    ad->OnAdFailedToLoad.Add(OnMain([this, t, mine](const eng::adsdk::AdError& e) {
        if (mine()) OnRewardedFailed(t, e.ToString());
    }));
    ad->OnAdOpening.Add(OnMain([this, t, mine] { if (mine()) OnRewardedOpening(t); }));
    ad->OnAdFailedToShow.Add(OnMain([this, t, mine](const eng::adsdk::AdError&) {
        if (mine()) OnRewardedFailedToShow(t);
    }));
    // The reward's contents are ignored: NotifyReward is invoked without arguments, so the amount
    // is up to whoever supplied the callback.
    ad->OnUserEarnedReward.Add(OnMain([this, t, mine](const eng::adsdk::Reward&) {
        if (mine()) OnRewardedEarned(t);
    }));
    ad->OnAdClosed.Add(OnMain([this, t, mine] { if (mine()) OnRewardedClosed(t); }));
}

// Each handler below runs only while its own tier is current (checked by the closure).

void AdmobAdsManager::OnRewardedLoaded(Tier t) {
    switch (t) {
    case Tier::High:
        // The ad is in hand, so the step to the medium tier is disarmed.
        RewardVideoMediumECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        rAdStatus = S::Loaded;
        Hook(kRewarded, "GG >> Admob:rad:Loaded_H_Ecpm");
        Report(kRewarded, E::RewardedAdLoaded_H_Ecpm);
        break;
    case Tier::Medium:
        RewardVideoLowECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        rAdStatus = S::Loaded;
        Hook(kRewarded, "GG >> Admob:rad:Loaded_M_Ecpm");
        Report(kRewarded, E::RewardedAdLoaded_M_Ecpm);
        break;
    case Tier::Low:
        rAdStatus = S::Loaded;
        Hook(kRewarded, "GG >> Admob:rad:Loaded_L_Ecpm");
        Report(kRewarded, E::RewardedAdLoaded_L_Ecpm);
        break;
    }
    SetRewardTier(t);
}

void AdmobAdsManager::OnRewardedFailed(Tier t, const std::string& error) {
    switch (t) {
    case Tier::High:
        // Status first, then tier, then the raise: LoadRewardedVideo reads both, and would return
        // on Loading or pick the failed high slot if the raise came earlier.
        rAdStatus = S::NoInventory;
        Hook(kRewarded, "GG >> Admob:rad:NoInventory_H_Ecpm :: " + error);
        Report(kRewarded, E::RewardedAdNoInventory_H_ECPM);
        SetRewardTier(Tier::Medium);
        if (RewardVideoMediumECPM.Count() > 0) RewardVideoMediumECPM.Raise();
        // Placed after the raise, so it also runs when the medium tier has just been requested.
        RewardedLoading(false);
        break;
    case Tier::Medium:
        rAdStatus = S::NoInventory;
        Hook(kRewarded, "GG >> Admob:rad:NoInventory_M_Ecpm :: " + error);
        Report(kRewarded, E::RewardedAdNoInventory_M_ECPM);
        SetRewardTier(Tier::Low);
        if (RewardVideoLowECPM.Count() > 0) RewardVideoLowECPM.Raise();
        RewardedLoading(false);
        break;
    case Tier::Low:
        RewardedLoading(false);
        rAdStatus = S::NoInventory;
        Hook(kRewarded, "GG >> Admob:rad:NoInventory_L_Ecpm :: " + error);
        Report(kRewarded, E::RewardedAdNoInventory_L_ECPM);
        // A failed low object is replaced, while failed high and medium objects stay in their
        // slots and are used again. The new serial makes AttachRewardedHandlers wire this one at
        // the next low request.
        rewardBasedVideoLowEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_Low_ECPM);
        // No event is raised, so the pass ends here and a later LoadRewardedVideo begins again at
        // high.
        SetRewardTier(Tier::High);
        break;
    }
}

void AdmobAdsManager::OnRewardedFailedToShow(Tier t) {
    if (t == Tier::Low) SetRewardTier(Tier::Low);
    // The object, the tier and NotifyReward all stay as they are; just the status is reset.
    rAdStatus = S::NotLoaded;
    Hook(kRewarded, "GG >> Admob:rad:FailedToShow");
}

void AdmobAdsManager::OnRewardedOpening(Tier t) {
    switch (t) {
    case Tier::High:
        RewardVideoMediumECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        // The status says NotLoaded while the ad is still on screen. The object itself must stay
        // in its slot until OnRewardedClosed, or its reward and close events would fail the serial
        // check.
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Displayed_H_Ecpm");
        Report(kRewarded, E::RewardedAdDisplayed_H_Ecpm);
        break;
    case Tier::Medium:
        RewardVideoLowECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Displayed_M_Ecpm");
        Report(kRewarded, E::RewardedAdDisplayed_M_Ecpm);
        break;
    case Tier::Low:
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Displayed_L_ecpm");
        Report(kRewarded, E::RewardedAdDisplayed_L_Ecpm);
        break;
    }
}

void AdmobAdsManager::OnRewardedEarned(Tier t) {
    switch (t) {
    case Tier::High:
        Hook(kRewarded, "GG >> give reward to user after watching rAd_H_Ecpm");
        // Paid before the report. The callback is not cleared afterwards; it stays until the next
        // show call replaces it.
        if (NotifyReward) NotifyReward.Invoke();
        Report(kRewarded, E::RewardedAdReward_H_ECPM);
        RewardVideoMediumECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        break;
    case Tier::Medium:
        RewardVideoLowECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        Hook(kRewarded, "GG >> give reward to user after watching rAd_M_Ecpm");
        if (NotifyReward) NotifyReward.Invoke();
        Report(kRewarded, E::RewardedAdReward_M_ECPM);
        // The tier must still be medium when the close event is handled, because the closure
        // compares it with t. If it moved here, OnRewardedClosed would be skipped and the used
        // object would remain in its slot.
        SetRewardTier(Tier::Medium);
        break;
    case Tier::Low:
        Hook(kRewarded, "GG >> give reward to user after watching rAd_L_Ecpm");
        if (NotifyReward) NotifyReward.Invoke();
        Report(kRewarded, E::RewardedAdReward_L_ECPM);
        break;
    }
}

void AdmobAdsManager::OnRewardedClosed(Tier t) {
    switch (t) {
    case Tier::High:
        RewardVideoMediumECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Closed_H_Ecpm");
        Report(kRewarded, E::RewardedAdClosed_H_ECPM);
        // The assignment deletes the used object and brings in a new serial, so events of the old
        // object handled after this point are dropped.
        rewardBasedVideoHighEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_High_ECPM);
        break;
    case Tier::Medium:
        RewardVideoLowECPM.Remove(this, &AdmobAdsManager::LoadRewardedVideo);
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Closed");
        Report(kRewarded, E::RewardedAdClosed_M_ECPM);
        rewardBasedVideoMediumEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_Medium_ECPM);
        break;
    case Tier::Low:
        rAdStatus = S::NotLoaded;
        Hook(kRewarded, "GG >> Admob:rad:Closed_L_Ecpm");
        Report(kRewarded, E::RewardedAdClosed_L_ECPM);
        rewardBasedVideoLowEcpm = std::make_unique<RewardedAd>(ADMOB_ID.ADMOB_REWARDED_AD_ID_Low_ECPM);
        break;
    }
    // Whichever tier was shown, the next pass starts at the top. After a medium ad the medium slot
    // holds a fresh object, but LoadRewardedVideo asks the high slot first. No request is made
    // here.
    SetRewardTier(Tier::High);
}

// True means that Show was called, not that a reward was earned; payment comes later through
// OnRewardedEarned. False covers a manager that is not initialized, an ad type other than Ad, and
// no loaded ad at the current tier.
bool AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate _delegate) {
    if (!isAdmobInitialized || AdTypes != AdType::Ad) return false;
    struct Row { const char* showCall; E showMember; const char* willDisplay; E willMember; };
    static const Row kRows[] = {
        {"GG >> Admob:rad:ShowCall", E::ShowRewardedAd_H_Ecpm, "GG >> Admob:rad:WillDisplay",
         E::RewardedAdWillDisplay_H_Ecpm},
        {"GG >> Admob:rad:ShowCall_M_Ecpm", E::ShowRewardedAd_M_Ecpm, "GG >> Admob:rad:WillDisplay_M_Ecpm",
         E::RewardedAdWillDisplay_M_Ecpm},
        {"GG >> Admob:rad:ShowCall_L_Ecpm", E::ShowRewardedAd_L_Ecpm, "GG >> Admob:rad:WillDisplay_L_Ecpm",
         E::RewardedAdWillDisplay_L_Ecpm},
    };
    const Tier t = RewardTier();
    const Row& r = kRows[int(t)];
    Hook(kRewarded, r.showCall);
    // Must be set before Show, so that the earned handler finds this caller's callback. It also
    // happens before readiness is known: a call that returns false for lack of an ad has already
    // replaced the previous callback, while the early return above leaves it in place.
    NotifyReward = std::move(_delegate);
    Report(kRewarded, r.showMember);
    auto& ad = RewardedSlot(t);
    if (ad && ad->IsLoaded()) {
        Hook(kRewarded, r.willDisplay);
        Report(kRewarded, r.willMember);
        ad->Show();
        return true;
    }
    return false;
}

void AdmobAdsManager::ShowRewardedVideoBtnEvent() {
    // The result is dropped, so a press with no loaded ad ends after the show call has been
    // reported.
    ShowRewardedVideo(RewardUserDelegate(this, [this] { EventGiveReward(); }));
}

void AdmobAdsManager::EventGiveReward() { Logging::Log("Reward Successfully Given!"); }

// ---------------------------------------------------------------------------
// Rewarded interstitial
// ---------------------------------------------------------------------------

void AdmobAdsManager::LoadRewardedInterstitial() {
    // Ads are blocked here by NoAd, where the rewarded video asks for Ad. This return logs the
    // readiness value, which helps tell an ad already in hand from the other reasons.
    if (!isAdmobInitialized || IsRewardedInterstitialAdReady() || riAdStatus == S::Loading ||
        Constantss::adsRemoteConfigStatus == "0" || AdTypes == AdType::NoAd) {
        Hook(kRewardedInterstitial, "GG >> Returning from Loading Rewarded Interstitial");
        Hook(kRewardedInterstitial, std::string("GG >> The Value of IsRewardedInterstitialAdReady is: ") +
                                        (IsRewardedInterstitialAdReady() ? "True" : "False"));
        return;
    }
    // Being offline is tested apart from the rest and returns without the log lines above.
    if (!Online()) return;
    Hook(kRewardedInterstitial, "GG >> Admob:riad:LoadRequest");
    Report(kRewardedInterstitial, E::LoadRewardedInterstitialAd);
    // The completion is raised on the SDK's thread and writes state the main
    // thread reads: it is moved to the main thread like every other event.
    auto onMain = OnMain([this](const std::shared_ptr<RewardedInterstitialAd>& ad,
                                const std::optional<eng::adsdk::AdError>& error) {
        // The pointer refers to the copy of the error held for this call, so adLoadCallback must
        // not keep it after returning.
        adLoadCallback(ad, error ? &*error : nullptr);
    });
    // There is no object to attach handlers to yet: the SDK delivers one with the completion, and
    // adLoadCallback wires it then.
    RewardedInterstitialAd::Load(ADMOB_ID.ADMOB_REWARDED_INTERSTITIAL_AD_ID, AdRequest{},
                                 [onMain](std::shared_ptr<RewardedInterstitialAd> ad, const eng::adsdk::AdError* e) {
                                     // The error lives in the SDK's job: copy it before the hand-off.
                                     onMain(ad, e ? std::optional<eng::adsdk::AdError>(*e) : std::nullopt);
                                 });
    riAdStatus = S::Loading;
}

void AdmobAdsManager::adLoadCallback(std::shared_ptr<RewardedInterstitialAd> ad, const eng::adsdk::AdError* error) {
    // A failed load leaves the earlier object and its loaded flag alone. NoInventory passes the
    // Loading check, so a later call can try again.
    if (error || !ad) {
        riAdStatus = S::NoInventory;
        return;
    }
    rewardedInterstitialAd = std::move(ad);
    const uint64_t s = rewardedInterstitialAd->serial();
    // There is one unit and so no tier to compare. Once a newer load has replaced the object,
    // events of the older one are ignored.
    auto mine = [this, s] { return rewardedInterstitialAd && rewardedInterstitialAd->serial() == s; };
    // The first text of each handler is written on the SDK's thread in the
    // original SDK flow; the log hook is main-thread state here, so it is
    // written first thing in the closure instead.
    rewardedInterstitialAd->OnAdFullScreenContentFailed.Add(OnMain([this, mine](const eng::adsdk::AdError&) {
        if (!mine()) return;
        Hook(kRewardedInterstitial, "Rewarded interstitial ad has failed to present.");
        OnRewardedInterstitialFailedToPresent();
    }));
    rewardedInterstitialAd->OnAdFullScreenContentOpened.Add(OnMain([this, mine] {
        if (!mine()) return;
        Hook(kRewardedInterstitial, "Rewarded interstitial ad has presented.");
        OnRewardedInterstitialPresented();
    }));
    rewardedInterstitialAd->OnAdFullScreenContentClosed.Add(OnMain([this, mine] {
        if (!mine()) return;
        Hook(kRewardedInterstitial, "Rewarded interstitial ad has dismissed presentation.");
        OnRewardedInterstitialDismissed();
    }));
    rewardedInterstitialAd->OnAdPaid.Add(OnMain([mine](const eng::adsdk::AdValue&) {
        if (mine()) eng::Log("Rewarded interstitial ad has received a paid event.");
    }));
    Hook(kRewardedInterstitial, "GG >> Admob:riad:Loaded");
    // Set after the handlers are attached, so an ad that reports ready is already wired.
    rewardedInterstitialLoaded = true;
}

void AdmobAdsManager::OnRewardedInterstitialFailedToPresent() {
    riAdStatus = S::NotLoaded;
    Hook(kRewardedInterstitial, "GG >> Admob:riad:FailedToShow");
}

void AdmobAdsManager::OnRewardedInterstitialPresented() {
    riAdStatus = S::NotLoaded;
    // The flag drops but the object is kept, so that its close event still passes the serial
    // check. The cleared flag is also what lets the load at the end of
    // OnRewardedInterstitialDismissed get past the ready check.
    rewardedInterstitialLoaded = false;
    Hook(kRewardedInterstitial, "GG >> Admob:riad:Displayed");
    Report(kRewardedInterstitial, E::RewardedInterstitialAdDisplayed);
}

void AdmobAdsManager::OnRewardedInterstitialDismissed() {
    // Must come before the load below, which returns while the status is Loading.
    riAdStatus = S::NotLoaded;
    Hook(kRewardedInterstitial, "GG >> Admob:riad:Closed");
    Report(kRewardedInterstitial, E::RewardedInterstitialAdClosed);
    // The reward step runs at the next drain of the executor.
    eng::Handle self = handle();
    // The step runs later, when the manager may be gone, so it checks the captured handle before
    // touching any member. NotifyReward is read at that time too: a show call made in between
    // would have its callback paid instead.
    executor_->ExecuteInUpdate([this, self] {
        if (!eng::IsAlive(self)) return;
        Hook(kRewardedInterstitial, "GG >> give reward to user after watching riAd");
        if (NotifyReward) NotifyReward.Invoke();
        Report(kRewardedInterstitial, E::RewardedInterstitialAdReward);
    });
    // Requests the next ad straight away; the reward step queued above does not have to run first.
    LoadRewardedInterstitial();
}

void AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate _delegate) {
    Hook(kRewardedInterstitial, "GG >> Admob:riad:ShowCall");
    NotifyReward = std::move(_delegate);
    Report(kRewardedInterstitial, E::ShowRewardedInterstitialAd);
    // Without an object the call ends here, with the show call reported and the callback already
    // replaced.
    if (!rewardedInterstitialAd) return;
    Hook(kRewardedInterstitial, "GG >> Admob:riad:WillDisplay");
    Report(kRewardedInterstitial, E::RewardedInterstitialAdWillDisplay);
    // The SDK raises the reward on its thread: the (empty) callback runs on the main thread.
    rewardedInterstitialAd->Show(OnMain([this](const eng::adsdk::Reward& r) { userEarnedRewardCallback(r); }));
    // Resets the stored mark from 1 to 0 once an ad has been handed to Show. A missing key reads
    // as 0 and nothing is written; the early return above leaves a stored 1 for a later call.
    if (eng::Prefs::GetInt("Showing2XRewarded", 0) == 1) eng::Prefs::SetInt("Showing2XRewarded", 0);
}
