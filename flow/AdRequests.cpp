#include "flow/AdRequests.h"

#include "ads/AdmobAdsManager.h"

namespace flow {

void LoadInterstitial() {
    EventAdRequest.Raise(AdRequest::LoadInterstitial);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) ads->LoadInterstitial();
}

void ShowInterstitial() {
    EventAdRequest.Raise(AdRequest::ShowInterstitial);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) ads->ShowInterstitial();
}

void LoadRewardedVideo() {
    EventAdRequest.Raise(AdRequest::LoadRewardedVideo);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) ads->LoadRewardedVideo();
}

bool ShowRewardedVideo(const eng::Tracked* owner, std::function<void()> reward) {
    EventAdRequest.Raise(AdRequest::ShowRewardedVideo);
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (!ads) return false;
    return ads->ShowRewardedVideo(MediationHandler::RewardUserDelegate(owner, std::move(reward)));
}

} // namespace flow
