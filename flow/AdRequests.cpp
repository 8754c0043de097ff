/*
 * Forwards ad requests to the manager after announcing them. The manager is looked up after the
 * raise, so one that a listener creates or removes counts for that same request.
 */
#include "flow/AdRequests.h"

#include "ads/AdmobAdsManager.h"

namespace flow {

namespace {
// The game speaks to the ad layer only through the mediation interface.
MediationHandler* Ads() { return AdmobAdsManager::Instance.get(); }
} // namespace

void LoadInterstitial() {
    EventAdRequest.Raise(AdRequest::LoadInterstitial);
    if (MediationHandler* ads = Ads()) ads->LoadInterstitial();
}

void ShowInterstitial() {
    EventAdRequest.Raise(AdRequest::ShowInterstitial);
    if (MediationHandler* ads = Ads()) ads->ShowInterstitial();
}

void LoadRewardedVideo() {
    EventAdRequest.Raise(AdRequest::LoadRewardedVideo);
    if (MediationHandler* ads = Ads()) ads->LoadRewardedVideo();
}

bool ShowRewardedVideo(const eng::Tracked* owner, std::function<void()> reward) {
    EventAdRequest.Raise(AdRequest::ShowRewardedVideo);
    MediationHandler* ads = Ads();
    // The reward is discarded without running; false is the caller's only sign of it.
    if (!ads) return false;
    return ads->ShowRewardedVideo(MediationHandler::RewardUserDelegate(owner, std::move(reward)));
}

} // namespace flow
