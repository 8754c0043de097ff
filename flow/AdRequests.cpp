#include "flow/AdRequests.h"

namespace flow {

void LoadInterstitial() {
    EventAdRequest.Raise(AdRequest::LoadInterstitial);
    // The ads manager is wired in once the ad layer lands.
}

void ShowInterstitial() {
    EventAdRequest.Raise(AdRequest::ShowInterstitial);
}

} // namespace flow
