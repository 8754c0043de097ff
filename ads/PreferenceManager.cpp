/*
 * Reads the ads switch from the running manager but writes it to the preference store, so
 * SetAdsStatus does not itself change what GetAdsStatus returns.
 */
#include "ads/PreferenceManager.h"
#include "ads/AdmobAdsManager.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

bool PreferenceManager::GetAdsStatus() {
    eng::World* w = eng::World::currentOrNull();
    AdmobAdsManager* m = w ? w->FindComponent<AdmobAdsManager>(true) : nullptr;
    return m && !m->removeAds;
}

void PreferenceManager::SetAdsStatus(int32_t value) { eng::Prefs::SetInt(RemoveAds, value); }
