// The rewarded interstitial (one unit, no tiers) and the rewarded video's button.
// Both rewarded formats ignore the remove-ads preference, and both pay through
// NotifyReward, the callback of the most recent show call.
#include "ads/AdmobAdsManagerDetail.h"
#include <optional>

using eng::adsdk::RewardedInterstitialAd;

// The pointer alone is not enough, because it still holds the shown ad until a later load replaces
// it. The flag is set by adLoadCallback and cleared when the ad is presented.
bool AdmobAdsManager::IsRewardedInterstitialAdReady() { return rewardedInterstitialAd && rewardedInterstitialLoaded; }

// The rewarded video runs on the tiered path (AdmobAdsManager_Formats.cpp).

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
