#pragma once
// Ties the medium banner to a panel: shown at the bottom left while the panel
// is enabled, hidden when it is disabled.
#include "ads/MediationHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class MediumBannerHandler : public eng::Component {
public:
    eng::Ref<MediationHandler> mediationHandler; ///< found in the scene at creation

    void OnCreate() override;
    void OnEnable() override;  ///< ShowMediumBanner at bottom left
    void OnDisable() override; ///< HideMediumBannerEvent
};
