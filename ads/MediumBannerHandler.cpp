/*
 * Shows and hides the medium banner with its component, through the MediationHandler looked up
 * once at creation; both steps do nothing when the reference yields null.
 */
#include "ads/MediumBannerHandler.h"
#include "engine/core/World.h"

namespace {
constexpr int kBottomLeft = 4;
}

void MediumBannerHandler::OnCreate() { mediationHandler = world().FindComponent<MediationHandler>(true); }

void MediumBannerHandler::OnEnable() {
    if (auto* m = mediationHandler.get()) m->ShowMediumBanner(kBottomLeft);
}

void MediumBannerHandler::OnDisable() {
    if (auto* m = mediationHandler.get()) m->HideMediumBannerEvent();
}
