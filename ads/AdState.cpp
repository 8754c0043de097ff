/*
 * Puts the ad layer's thread-local values back to the header's initialisers, with which they must
 * stay in step; AdmobAdsManager::ResetSharedState runs all three resets when a manager is created
 * in a new world.
 */
#include "ads/AdState.h"

void Constantss::Reset() {
    adsRemoteConfigStatus = std::string(1, '1');
    isGamePaused = false;
    isAdPlaying = false;
    showInterstitial = true;
}

void AdsConstants::Reset() {
    firstiAdCounter = secondiAdCounter = firstrAdCounter = secondrAdCounter = 0;
}

void DOD_AdIDs::Reset() {
    icon_linkKey.reset();
    fullinters_linkKey.reset();
    Check_Banner = Check_FullScreen = Check_Native = true;
    Check_Firebase = checkAdIcon = icon_firstload = fullinters_firstload = false;
    icon_iterate = fullinters_iterate = is_ParsingDone = false;
    Iconlist.clear();
    FullInst_list.clear();
    Ads_Purchase = false;
}
