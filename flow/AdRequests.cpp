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

} // namespace flow
