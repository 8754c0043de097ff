/*
 * Connects the game to the ad layer: it reads the sandbox network's configuration, installs the
 * network, builds the ads manager's object and reports its state as JSON. The network is a service
 * of the world, so InstallAds with a loaded configuration has to run before
 * CreateAdsManagerObject, which otherwise installs a default one. DumpAdsJson looks the manager up
 * at each call and so also answers before that object exists.
 */
#include "ads/AdsSetup.h"
#include "ads/AdInspector.h"
#include "ads/AdOverlay.h"
#include "ads/AdmobAdsManager.h"
#include "engine/core/World.h"
#include <nlohmann/json.hpp>

bool LoadAdsConfig(const std::string& path, eng::adsdk::AdNetworkConfig& out, std::string& error) {
    return eng::adsdk::LoadAdNetworkConfig(path, out, error);
}

void InstallAds(eng::World& world, const eng::adsdk::AdNetworkConfig& config) {
    eng::adsdk::AdNetwork::Install(world, config);
}

namespace {

// One set of seventeen identifiers, named after the format and the tier.
AdmobId MakeSet(const std::string& app, const std::string& prefix) {
    AdmobId id;
    id.ADMOB_APP_ID = app;
    id.ADMOB_INTERTITIAL_AD_ID_HIGH_ECPM = prefix + "interstitial-high";
    id.ADMOB_INTERTITIAL_AD_ID_MEDIUM_ECPM = prefix + "interstitial-medium";
    id.ADMOB_INTERTITIAL_AD_ID_LOW_ECPM = prefix + "interstitial-low";
    id.ADMOB_VIDEO_AD_ID_HIGH_ECPM = prefix + "video-high";
    id.ADMOB_VIDEO_AD_ID_MEDIUM_ECPM = prefix + "video-medium";
    id.ADMOB_VIDEO_AD_ID_LOW_ECPM = prefix + "video-low";
    id.ADMOB_BANNER_AD_ID_HIGH__ECPM = prefix + "banner-high";
    id.ADMOB_BANNER_AD_ID_MEDIUM__ECPM = prefix + "banner-medium";
    id.ADMOB_BANNER_AD_ID_LOW__ECPM = prefix + "banner-low";
    id.ADMOB_MEDIUMBANNER_AD_ID_HIGH__ECPM = prefix + "mediumbanner-high";
    id.ADMOB_MEDIUMBANNER_AD_ID_MEDIUM__ECPM = prefix + "mediumbanner-medium";
    id.ADMOB_MEDIUMBANNER_AD_ID_LOW__ECPM = prefix + "mediumbanner-low";
    id.ADMOB_REWARDED_AD_ID_High_ECPM = prefix + "rewarded-high";
    id.ADMOB_REWARDED_AD_ID_Medium_ECPM = prefix + "rewarded-medium";
    id.ADMOB_REWARDED_AD_ID_Low_ECPM = prefix + "rewarded-low";
    id.ADMOB_REWARDED_INTERSTITIAL_AD_ID = prefix + "rewardedinterstitial";
    return id;
}

} // namespace

void SetAdsManagerSceneData(AdmobAdsManager& m) {
    // The sandbox network serves every identifier; the test set is in use.
    m.enableTestAds = true;
    // Each prefix carries its own trailing slash because MakeSet joins the strings as they are:
    // "freekick/android/" gives "freekick/android/interstitial-high".
    m.AndroidAdmob_ID = MakeSet("freekick-android-app", "freekick/android/");
    m.IosAndroid_ID = MakeSet("freekick-ios-app", "freekick/ios/");
    m.TestAdmob_ID = MakeSet("freekick-test-app", "test/");
}

eng::SceneObject* CreateAdsManagerObject(eng::World& world) {
    // A network that is already installed is kept; installing again here would put the defaults in
    // place of the configuration given with --ads.
    if (!world.service<eng::adsdk::AdNetwork>()) eng::adsdk::AdNetwork::Install(world);
    eng::SceneObject* o = world.CreateObject("AdmobAdsManager");
    SetAdsManagerSceneData(*o->AddComponent<AdmobAdsManager>());
    o->AddComponent<AdInspector>();
    o->AddComponent<AdOverlay>();
    return o;
}

std::string DumpAdsJson(eng::World& world) {
    if (auto* m = world.FindComponent<AdmobAdsManager>(true)) return m->DumpJson();
    // Without a manager the text is still valid JSON, {"manager":null}, so a reader of the dump
    // can parse it either way.
    return nlohmann::json{{"manager", nullptr}}.dump();
}
