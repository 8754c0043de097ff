#pragma once
// The first scene: asks once for acceptance of the privacy policy, then shows
// the splash picture for 5 s and loads the menu.  There is no way to decline.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include <string>

class SplashScreenHandler : public eng::Component {
public:
    eng::Ref<eng::SceneObject> PrivacyPolicy_Panel; ///< consent panel: accept button and policy link
    eng::Ref<eng::SceneObject> SplashScreen;        ///< the picture shown while the menu loads
    std::string privacyPolicyUrl;                   ///< setting: address of the policy page
    float splashSeconds = 5.0f;                     ///< from showing the splash to loading the menu

    void OnCreate() override;
    void OnStart() override;

    /// Accept control: remember the consent, show the splash, load the menu after 5 s.
    void OnAcceptButton();
    /// Policy link: opens the page; the panel stays as it is.
    void PrivacyPolicy();
    void LoadMainMenu();
};
