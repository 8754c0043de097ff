#pragma once
// One set of ad-unit identifiers.  The values are scene data of the ads
// manager; they are opaque here and passed to the SDK as they are.
#include <string>

struct AdmobId {
    std::string ADMOB_APP_ID; ///< the application identifier; not read by the code
    std::string ADMOB_INTERTITIAL_AD_ID_HIGH_ECPM;
    std::string ADMOB_INTERTITIAL_AD_ID_MEDIUM_ECPM;
    std::string ADMOB_INTERTITIAL_AD_ID_LOW_ECPM;
    std::string ADMOB_VIDEO_AD_ID_HIGH_ECPM;
    std::string ADMOB_VIDEO_AD_ID_MEDIUM_ECPM;
    std::string ADMOB_VIDEO_AD_ID_LOW_ECPM;
    // Shared by the small, small adaptive and small smart banners.
    std::string ADMOB_BANNER_AD_ID_HIGH__ECPM;
    std::string ADMOB_BANNER_AD_ID_MEDIUM__ECPM;
    std::string ADMOB_BANNER_AD_ID_LOW__ECPM;
    std::string ADMOB_MEDIUMBANNER_AD_ID_HIGH__ECPM;
    std::string ADMOB_MEDIUMBANNER_AD_ID_MEDIUM__ECPM;
    std::string ADMOB_MEDIUMBANNER_AD_ID_LOW__ECPM;
    std::string ADMOB_REWARDED_AD_ID_High_ECPM;
    std::string ADMOB_REWARDED_AD_ID_Medium_ECPM;
    std::string ADMOB_REWARDED_AD_ID_Low_ECPM;
    std::string ADMOB_REWARDED_INTERSTITIAL_AD_ID; ///< one unit, no tiers
};
