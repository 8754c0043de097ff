// The interstitial and the video: the two full-screen, non-rewarded formats,
// each a three-tier waterfall with its own flags, chain events and objects.
#include "ads/AdmobAdsManagerDetail.h"

using eng::adsdk::InterstitialAd;

// Returns the slot itself by reference, not the object in it, so a caller sees whatever object the
// slot holds now, also after OnInterstitialClosed has put in a new one. A slot may be null, so
// callers test it before use. Any tier other than high or medium ends at the low slot.
std::unique_ptr<InterstitialAd>& AdmobAdsManager::InterstitialSlot(Tier t) {
    return t == Tier::High ? interstitial : t == Tier::Medium ? interstitial2 : interstitial3;
}

// Follows the same contract as InterstitialSlot. The video is an InterstitialAd object too, so
// keep the two sets of slots apart: the type system will not catch a mix-up.
std::unique_ptr<InterstitialAd>& AdmobAdsManager::VideoSlot(Tier t) {
    return t == Tier::High ? videoAd : t == Tier::Medium ? videoAd2 : videoAd3;
}

// Asks the slot of the current tier alone, so an ad held by another tier does not count. An empty
// slot gives false.
bool AdmobAdsManager::IsInterstitialAdReady() {
    auto& ad = InterstitialSlot(InterstitialTier());
    return ad && ad->IsLoaded();
}

bool AdmobAdsManager::IsVideoAdReady() {
    auto& ad = VideoSlot(VideoTier());
    return ad && ad->IsLoaded();
}

// ---------------------------------------------------------------------------
// Interstitial
// ---------------------------------------------------------------------------

void AdmobAdsManager::LoadInterstitial() {
    // The ready check keeps a loaded ad from being requested again, and the Loading check stops a
    // second request while one is pending. NoInventory passes on purpose of the chain:
    // OnInterstitialFailed sets it and then re-enters this method for the next tier.
    if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == S::Loading ||
        !PreferenceManager::GetAdsStatus() || AdTypes != AdType::Ad || !Online())
        return;
    const Tier t = InterstitialTier();
    auto& ad = InterstitialSlot(t);
    if (!ad) return;
    switch (t) {
    case Tier::High:
        Hook(kInterstitial, "GG >> Admob:iad:LoadRequest_H_Ecpm");
        // Subscribes this same method to the event that OnInterstitialFailed raises. When the high
        // request fails, the tier becomes Medium, mediumECPM is raised, and this method runs again
        // and requests interstitial2. The low tier has no tier after it, so it subscribes to
        // nothing.
        mediumECPM.Add(this, &AdmobAdsManager::LoadInterstitial);
        Report(kInterstitial, E::LoadInterstitialHighAd);
        break;
    case Tier::Medium:
        Hook(kInterstitial, "GG >> Admob:iad:LoadRequest_M_Ecpm");
        lowEcpm.Add(this, &AdmobAdsManager::LoadInterstitial);
        Report(kInterstitial, E::LoadInterstitialMediumAd);
        break;
    case Tier::Low:
        Hook(kInterstitial, "GG >> Admob:iad:LoadRequest_L_Ecpm");
        Report(kInterstitial, E::LoadInterstitialLowAd);
        break;
    }
    // Handlers go on before LoadAd, so that a result cannot arrive with nobody listening.
    AttachInterstitialHandlers(t);
    ad->LoadAd(AdRequest{});
    iAdStatus = S::Loading;
}

void AdmobAdsManager::AttachInterstitialHandlers(Tier t) {
    auto& ad = InterstitialSlot(t);
    // attached_ holds the serial of the object last wired for this format and tier. If an object
    // with serial 7 fails to load, it stays in its slot; the next load finds 7 recorded and
    // returns here, so its events are not handled twice. A replacement has another serial and is
    // wired afresh.
    if (!ad || attached_[kInterstitial][int(t)] == ad->serial()) return;
    const uint64_t s = ad->serial();
    attached_[kInterstitial][int(t)] = s;
    // Evaluated when the event is handled on the main thread, not when the SDK raises it. If the
    // slot holds another object by then, the serials differ and the late event is dropped. The
    // tier and serial are captured by value because these locals are gone by that time.
    auto mine = [this, t, s] { return SlotSerial(kInterstitial, t) == s; };
    ad->OnAdLoaded.Add(OnMain([this, t, mine] { if (mine()) OnInterstitialLoaded(t); }));
    ad->OnAdFailedToLoad.Add(OnMain([this, t, mine](const eng::adsdk::AdError& e) {
        if (mine()) OnInterstitialFailed(t, e.ToString());
    }));
    ad->OnAdOpening.Add(OnMain([this, t, mine] { if (mine()) OnInterstitialOpening(t); }));
    ad->OnAdClosed.Add(OnMain([this, t, mine] { if (mine()) OnInterstitialClosed(t); }));
}

void AdmobAdsManager::OnInterstitialLoaded(Tier t) {
    // A late result for a tier the waterfall has left is dropped before any state changes.
    if (InterstitialTier() != t) return;
    iAdStatus = S::Loaded;
    switch (t) {
    case Tier::High:
        Hook(kInterstitial, "GG >> Admob:iad:Loaded_H_Ecpm");
        Report(kInterstitial, E::InterstitialAdLoadedHigh);
        // With an ad in hand the fallback is disarmed, so a raise of this event no longer requests
        // the medium tier.
        mediumECPM.Remove(this, &AdmobAdsManager::LoadInterstitial);
        break;
    case Tier::Medium:
        Hook(kInterstitial, "GG >> Admob:iad:Loaded_M_Ecpm");
        Report(kInterstitial, E::InterstitialAdLoadedMedium);
        lowEcpm.Remove(this, &AdmobAdsManager::LoadInterstitial);
        break;
    case Tier::Low:
        Hook(kInterstitial, "GG >> Admob:iad:Loaded_L_Ecpm");
        Report(kInterstitial, E::InterstitialAdLoadedLow);
        break;
    }
    SetInterstitialTier(t);
    // A missing key reads as 0 and so counts as ads not removed. A stored 1 leaves IsInitilized as
    // it was.
    if (eng::Prefs::GetInt(PreferenceManager::RemoveAds, 0) != 1) IsInitilized = true;
}

void AdmobAdsManager::OnInterstitialFailed(Tier t, const std::string& error) {
    if (InterstitialTier() != t) return;
    // The status has to leave Loading before the raise below; otherwise LoadInterstitial would
    // return at its Loading check and the chain would stop.
    iAdStatus = S::NoInventory;
    switch (t) {
    case Tier::High:
        Hook(kInterstitial, "GG >> Admob:iad:NoInventory_H_Ecpm :: " + error);
        Report(kInterstitial, E::InterstitialAdNoInventoryHigh);
        // The tier moves before the raise because LoadInterstitial picks its slot from
        // InterstitialTier(). In the other order it would request the failed high tier again.
        SetInterstitialTier(Tier::Medium);
        if (mediumECPM.Count() > 0) mediumECPM.Raise();
        break;
    case Tier::Medium:
        Hook(kInterstitial, "GG >> Admob:iad:NoInventory_M_Ecpm :: " + error);
        Report(kInterstitial, E::InterstitialAdNoInventoryMedium);
        SetInterstitialTier(Tier::Low);
        if (lowEcpm.Count() > 0) lowEcpm.Raise();
        break;
    case Tier::Low:
        Hook(kInterstitial, "GG >> Admob:iad:NoInventory_L_Ecpm :: " + error);
        Report(kInterstitial, E::InterstitialAdNoInventorylow);
        // Ends the pass without raising an event. A full run without inventory is high, medium,
        // low, then back to high: three requests, after which the next one waits for another call
        // of LoadInterstitial.
        SetInterstitialTier(Tier::High);
        break;
    }
}

void AdmobAdsManager::OnInterstitialOpening(Tier t) {
    // Status and playing flag are set before the tier checks, so an ad that opens after the tier
    // has moved still counts as playing. For high and medium, the report, the log line and the
    // removal from the chain do depend on the tier.
    iAdStatus = S::NotLoaded;
    Constantss::isAdPlaying = true;
    switch (t) {
    case Tier::High:
        if (InterstitialTier() != Tier::High) return;
        Report(kInterstitial, E::InterstitialAdDisplayedHigh);
        Hook(kInterstitial, "GG >> Admob:iad:Displayed_H_Ecpm");
        mediumECPM.Remove(this, &AdmobAdsManager::LoadInterstitial);
        break;
    case Tier::Medium:
        if (InterstitialTier() != Tier::Medium) return;
        Report(kInterstitial, E::InterstitialAdDisplayedMedium);
        Hook(kInterstitial, "GG >> Admob:iad:Displayed_M_Ecpm");
        lowEcpm.Remove(this, &AdmobAdsManager::LoadInterstitial);
        break;
    case Tier::Low: // no tier check
        Report(kInterstitial, E::InterstitialAdDisplayedLow);
        Hook(kInterstitial, "GG >> Admob:iad:Displayed_L_Ecpm");
        break;
    }
}

void AdmobAdsManager::OnInterstitialClosed(Tier t) {
    // Indexed by int(t), so the entries must keep the numeric order of Tier: high, medium, low.
    // The kRows tables in the show methods follow the same rule.
    static const E kReport[] = {E::InterstitialAdClosed_High_ECPM, E::InterstitialAdClosed_Medium_ECPM,
                                E::InterstitialAdClosed_Low_ECPM};
    Report(kInterstitial, kReport[int(t)]);
    // Cleared ahead of the tier check, to match OnInterstitialOpening, which sets it ahead of its
    // own.
    Constantss::isAdPlaying = false;
    iAdStatus = S::NotLoaded;
    if (InterstitialTier() != t) return;
    // The shown object is replaced by a fresh one (no handlers, no request).
    switch (t) {
    case Tier::High:
        // Destroy comes first because the assignment releases the old object. The new one has its
        // own serial, so LoadInterstitial wires it at its next request for this tier, and late
        // events of the old one fail the serial check.
        interstitial->Destroy();
        interstitial = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_HIGH_ECPM);
        mediumECPM.Remove(this, &AdmobAdsManager::LoadInterstitial);
        SetInterstitialTier(Tier::High);
        Hook(kInterstitial, "GG >> Admob:iad:Closed_H_Ecpm");
        break;
    case Tier::Medium:
        lowEcpm.Remove(this, &AdmobAdsManager::LoadInterstitial);
        interstitial2->Destroy();
        interstitial2 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_MEDIUM_ECPM);
        // The waterfall restarts at the top after a medium ad: interstitial2 is renewed, but the
        // next LoadInterstitial asks for the high tier. No request is made here.
        SetInterstitialTier(Tier::High);
        Hook(kInterstitial, "GG >> Admob:iad:Closed_M_Ecpm");
        break;
    case Tier::Low:
        interstitial3->Destroy();
        interstitial3 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_INTERTITIAL_AD_ID_LOW_ECPM);
        SetInterstitialTier(Tier::High);
        Hook(kInterstitial, "GG >> Admob:iad:Closed_L_Ecpm");
        break;
    }
}

void AdmobAdsManager::ShowInterstitial() {
    if (!PreferenceManager::GetAdsStatus() || !isAdmobInitialized || AdTypes != AdType::Ad) return;
    struct Row { const char* showCall; E showMember; const char* willDisplay; E willMember; };
    static const Row kRows[] = {
        {"GG >> Admob:iad:ShowCall_H_Ecpm", E::ShowInterstitialAdHigh, "GG >> Admob:iad:WillDisplay",
         E::InterstitialAdWillDisplayHigh},
        {"GG >> Admob:iad:ShowCall_M_Ecmp", E::ShowInterstitialAdMedium, "GG >> Admob:iad:WillDisplay_M_Ecpm",
         E::InterstitialAdWillDisplayMedium},
        {"GG >> Admob:iad:ShowCall_L_Ecmp", E::ShowInterstitialAdLow, "GG >> Admob:iad:WillDisplay",
         E::InterstitialAdWillDisplayLow},
    };
    const Tier t = InterstitialTier();
    const Row& r = kRows[int(t)];
    // Being offline changes what is logged and reported but does not stop the show: an ad that is
    // already loaded is still presented below.
    if (Online()) {
        Hook(kInterstitial, r.showCall);
        Report(kInterstitial, r.showMember);
    } else {
        eng::Log("GG >> Admob:iad:ShowCall:Offline");
        Report(kInterstitial, E::InterstialOffline);
    }
    auto& ad = InterstitialSlot(t);
    // With nothing loaded the call ends after the report and starts no load. The playing flag is
    // left to OnInterstitialOpening, which runs when the ad really opens.
    if (ad && ad->IsLoaded()) {
        Hook(kInterstitial, r.willDisplay);
        Report(kInterstitial, r.willMember);
        ad->Show();
    }
}

// ---------------------------------------------------------------------------
// Video
// ---------------------------------------------------------------------------

void AdmobAdsManager::LoadVideo() {
    // Beyond the conditions of the interstitial, a remote config status equal to the string "0"
    // turns video loading off.
    if (!isAdmobInitialized || IsVideoAdReady() || vAdStatus == S::Loading || !PreferenceManager::GetAdsStatus() ||
        Constantss::adsRemoteConfigStatus == "0" || AdTypes != AdType::Ad || !Online())
        return;
    const Tier t = VideoTier();
    auto& ad = VideoSlot(t);
    if (!ad) return;
    switch (t) {
    case Tier::High:
        Hook(kVideo, "GG >> Admob:vad:LoadRequest_H_ECPM");
        // OnVideoFailed counts subscribers before it raises this event. Without this line the tier
        // would still drop to medium, but no medium request would follow.
        videomediumEcpm.Add(this, &AdmobAdsManager::LoadVideo);
        Report(kVideo, E::LoadVideoAd_High_ECPM);
        break;
    case Tier::Medium:
        Hook(kVideo, "GG >> Admob:vad:LoadRequest_M_ECPM");
        videoLowEcpm.Add(this, &AdmobAdsManager::LoadVideo);
        Report(kVideo, E::LoadVideoAd_Medium_ECPM);
        break;
    case Tier::Low:
        Hook(kVideo, "GG >> Admob:vad:LoadRequest_L_ECPM");
        Report(kVideo, E::LoadVideoAd_Low_ECPM);
        break;
    }
    AttachVideoHandlers(t);
    ad->LoadAd(AdRequest{});
    vAdStatus = S::Loading;
}

void AdmobAdsManager::AttachVideoHandlers(Tier t) {
    auto& ad = VideoSlot(t);
    // This method is reached from both LoadVideo and OnVideoClosed. The serial check makes the
    // second call on the same object return without adding handlers again.
    if (!ad || attached_[kVideo][int(t)] == ad->serial()) return;
    const uint64_t s = ad->serial();
    attached_[kVideo][int(t)] = s;
    auto mine = [this, t, s] { return SlotSerial(kVideo, t) == s; };
    ad->OnAdLoaded.Add(OnMain([this, t, mine] { if (mine()) OnVideoLoaded(t); }));
    ad->OnAdFailedToLoad.Add(OnMain([this, t, mine](const eng::adsdk::AdError& e) {
        if (mine()) OnVideoFailed(t, e.ToString());
    }));
    ad->OnAdOpening.Add(OnMain([this, t, mine] { if (mine()) OnVideoOpening(t); }));
    ad->OnAdClosed.Add(OnMain([this, t, mine] { if (mine()) OnVideoClosed(t); }));
}

void AdmobAdsManager::OnVideoLoaded(Tier t) {
    switch (t) {
    case Tier::High:
        // The check comes before the status here, so a late high result leaves vAdStatus
        // untouched.
        if (VideoTier() != Tier::High) return;
        vAdStatus = S::Loaded;
        Hook(kVideo, "GG >> Admob:vad:Loaded");
        Report(kVideo, E::VideoAdLoaded_H_ECPM);
        videomediumEcpm.Remove(this, &AdmobAdsManager::LoadVideo);
        break;
    case Tier::Medium: // no tier check
        vAdStatus = S::Loaded;
        Hook(kVideo, "GG >> Admob:vad:Loaded");
        Report(kVideo, E::VideoAdLoaded_M_ECPM);
        videoLowEcpm.Remove(this, &AdmobAdsManager::LoadVideo);
        break;
    case Tier::Low: // no tier check
        vAdStatus = S::Loaded;
        Hook(kVideo, "GG >> Admob:vad:Loaded");
        Report(kVideo, E::VideoAdLoaded_L_ECPM);
        break;
    }
}

void AdmobAdsManager::OnVideoFailed(Tier t, const std::string& error) {
    switch (t) {
    case Tier::High:
        if (VideoTier() != Tier::High) return;
        vAdStatus = S::NoInventory;
        Hook(kVideo, "GG >> Admob:vad:NoInventory :: " + error);
        Report(kVideo, E::VideoAdNoInventory_H_ECPM);
        // Status and tier are both changed before the raise, since LoadVideo reads both. A high
        // failure gives NoInventory, then Medium, and the raise then requests videoAd2.
        SetVideoTier(Tier::Medium);
        if (videomediumEcpm.Count() > 0) videomediumEcpm.Raise();
        break;
    case Tier::Medium:
        if (VideoTier() != Tier::Medium) return;
        vAdStatus = S::NoInventory;
        Hook(kVideo, "GG >> Admob:vad:NoInventory :: " + error);
        Report(kVideo, E::VideoAdNoInventory_M_ECPM);
        SetVideoTier(Tier::Low);
        if (videoLowEcpm.Count() > 0) videoLowEcpm.Raise();
        break;
    case Tier::Low: // no tier check; the video stays at low
        // Nothing moves the tier back up, unlike in the interstitial. After a low failure the next
        // LoadVideo asks videoAd3 again, the same object with its handlers still attached.
        vAdStatus = S::NoInventory;
        Hook(kVideo, "GG >> Admob:vad:NoInventory :: " + error);
        Report(kVideo, E::VideoAdNoInventory_L_ECPM);
        break;
    }
}

void AdmobAdsManager::OnVideoOpening(Tier t) {
    switch (t) {
    case Tier::High:
        // This return also skips the playing flag at the end of the method, so a late high opening
        // does not set it. OnInterstitialOpening sets its flag first and behaves differently.
        if (VideoTier() != Tier::High) return;
        vAdStatus = S::NotLoaded;
        Hook(kVideo, "GG >> Admob:vad:Displayed_H_ECPM");
        Report(kVideo, E::VideoAdDisplayed_H_ECPM);
        break;
    case Tier::Medium:
        vAdStatus = S::NotLoaded;
        Hook(kVideo, "GG >> Admob:vad:Displayed");
        Report(kVideo, E::VideoAdDisplayed_M_ECPM);
        break;
    case Tier::Low:
        vAdStatus = S::NotLoaded;
        Hook(kVideo, "GG >> Admob:vad:Displayed");
        Report(kVideo, E::VideoAdDisplayed_L_ECPM);
        break;
    }
    Constantss::isAdPlaying = true;
}

void AdmobAdsManager::OnVideoClosed(Tier t) {
    static const E kReport[] = {E::VideoAdClosed_High_ECPM, E::VideoAdClosed_Medium_ECPM, E::VideoAdClosed_Low_ECPM};
    switch (t) {
    case Tier::High:
        // The tier decides whether the object is replaced; the status, report and playing flag
        // after the switch are updated either way.
        if (VideoTier() == Tier::High) {
            videoAd->Destroy();
            videoAd = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_HIGH_ECPM);
            // The new object is wired at once, where the interstitial waits for its next load.
            // This must follow the assignment: before it, the slot would still give the old serial
            // and the call would return without doing anything.
            AttachVideoHandlers(Tier::High);
            videomediumEcpm.Remove(this, &AdmobAdsManager::LoadVideo);
        }
        break;
    case Tier::Medium:
        if (VideoTier() == Tier::Medium) {
            videoAd2->Destroy();
            videoAd2 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_MEDIUM_ECPM);
            videoLowEcpm.Remove(this, &AdmobAdsManager::LoadVideo);
            AttachVideoHandlers(Tier::Medium);
        }
        break;
    case Tier::Low: // no tier check
        videoAd3->Destroy();
        videoAd3 = std::make_unique<InterstitialAd>(ADMOB_ID.ADMOB_VIDEO_AD_ID_LOW_ECPM);
        AttachVideoHandlers(Tier::Low);
        break;
    }
    // A close leaves the video tier as it is. After a medium video closes, the next LoadVideo
    // starts at medium, where the interstitial would start at high again.
    vAdStatus = S::NotLoaded;
    Hook(kVideo, "GG >> Admob:vad:Closed");
    Report(kVideo, kReport[int(t)]);
    Constantss::isAdPlaying = false;
}

void AdmobAdsManager::ShowVideo() {
    if (AdTypes != AdType::Ad) return;
    struct Row { const char* showCall; E showMember; const char* willDisplay; E willMember; };
    static const Row kRows[] = {
        {"GG >> Admob:vad:ShowCall_H_Ecpm", E::ShowVideoAd_H_ECPM, "GG >> Admob:vad:WillDisplay",
         E::VideoAdWillDisplay_H_ECPM},
        {"GG >> Admob:vad:ShowCall_M_Ecpm", E::ShowVideoAd_M_ECPM, "GG >> Admob:vad:WillDisplay_M_Ecpm",
         E::VideoAdWillDisplay_M_ECPM},
        {"GG >> Admob:vad:ShowCall_L_Ecpm", E::ShowVideoAd_L_ECPM, "GG >> Admob:vad:WillDisplay_L_Ecpm",
         E::VideoAdWillDisplay_L_ECPM},
    };
    const Tier t = VideoTier();
    const Row& r = kRows[int(t)];
    Hook(kVideo, r.showCall);
    Report(kVideo, r.showMember);
    auto& ad = VideoSlot(t);
    // The show call above is reported whether or not an ad is loaded, while the will-display event
    // is reported just before Show. The difference between the two counts is the calls that found
    // no loaded ad.
    if (ad && ad->IsLoaded()) {
        Hook(kVideo, r.willDisplay);
        Report(kVideo, r.willMember);
        ad->Show();
    }
}
